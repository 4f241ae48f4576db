#include "survey_oracle.h"
