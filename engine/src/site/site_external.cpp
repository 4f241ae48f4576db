/*
 * Hands the external links of a site result to the link checker and stores each answer beside its
 * link, so that externalBroken can judge the stored answers without another request.
 */
#include "sweepkit/site_external.h"

#include <algorithm>

#include "sweepkit/text.h"

namespace sweepkit::site {

links::ExternalCheck checkExternalLinks(SiteResult& result,
                                        const links::ExternalCheckOptions& options,
                                        links::HttpTransport& transport,
                                        links::CheckProgress* progressOrNull) {
  std::vector<std::string> written;
  written.reserve(result.external.size());
  // The checker's results are matched to the links by position alone, so this list must keep the
  // order and length of result.external.
  for (const ExternalLink& e : result.external) written.push_back(utf16ToUtf8(e.link));
  links::ExternalCheck check =
      links::checkExternalLinks(written, options, transport, progressOrNull);
  for (std::size_t i = 0; i < result.external.size(); ++i) {
    result.external.setCheck(i, check.results[i]);
  }
  return check;
}

bool externalBroken(const SiteResult& result, bool networkFailuresOk) {
  return std::any_of(result.external.begin(), result.external.end(), [&](const ExternalLink& e) {
    // A link that has not been checked does not count as broken.
    if (!e.check) return false;
    const links::LinkStatus status = e.check->status;
    if (status == links::LinkStatus::Ok || status == links::LinkStatus::Redirect) return false;
    return !(networkFailuresOk && links::isNetworkFailure(status));
  });
}

}  // namespace sweepkit::site
