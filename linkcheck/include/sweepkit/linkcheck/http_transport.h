// One HTTP request and its answer, behind an interface so the checker runs on
// each platform's own client and tests can count or fake requests.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace sweepkit::links {

struct HttpRequest {
  std::string url;   // absolute http or https address
  bool head = true;  // HEAD; false: GET (the body is not read beyond its start)
  std::chrono::milliseconds timeout{10000};  // for the whole request, connecting included
  std::string userAgent;
  const std::atomic<bool>* cancel = nullptr;  // when set and true, the request ends soon
};

struct HttpResponse {
  enum class Failure : std::uint8_t {
    None,       // an HTTP answer came: `code` holds its status
    Timeout,    // no answer within the timeout
    Dns,        // the host name did not resolve
    Refused,    // the connection was refused or the host cannot be reached
    Tls,        // TLS handshake or certificate verification failed
    Invalid,    // the URL cannot be requested
    Cancelled,  // HttpRequest::cancel was set
    Other,      // the connection broke or the answer was not HTTP
  };
  Failure failure = Failure::None;
  int code = 0;
  std::string location;    // a redirect's Location, resolved to an absolute URL; else empty
  std::string retryAfter;  // the Retry-After header's value as sent; else empty
};

// Thread-safe: fetch may be called from several threads at once. Redirects are
// never followed by the transport; the checker follows them.
class HttpTransport {
 public:
  virtual ~HttpTransport() = default;
  virtual HttpResponse fetch(const HttpRequest& request) = 0;
};

// The platform's HTTP client: WinHTTP on Windows, libcurl elsewhere.
std::unique_ptr<HttpTransport> makeSystemTransport();

}  // namespace sweepkit::links
