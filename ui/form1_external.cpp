// The window's side of the external-link check: what the whole-site survey is
// asked, and what is said when a stop cut the check short.
#include "external_view.h"
#include "form1.h"

namespace sweepkit::ui {

void TForm1::askExternalCheck(SiteSurveyOptions& options) const {
  options.checkExternal = checkExternal();
  options.external = m_externalOptions;
  options.transport = m_externalTransport;
}

void TForm1::reportExternalCheckStopped() {
  // The survey was shown although a stop was asked: the stop came during the check.
  if (!checkExternal() || !m_siteStop) return;
  m_host.showMessage(kExternalCheckStoppedMessage);
}

}  // namespace sweepkit::ui
