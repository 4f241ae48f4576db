#include "literal_oracle.h"
