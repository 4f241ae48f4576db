// The HTTP transport on WinHTTP, the system's client on Windows: one session
// shared by every request, redirects switched off so the checker follows
// them, the timeout applied to each phase of a request (resolve, connect,
// send, receive, and the wait for the answer's headers). A request in flight runs to its timeout
// even after a cancel; no new one starts.
#include <windows.h>
#include <winhttp.h>

#include <vector>

#include "sweepkit/linkcheck/http_transport.h"
#include "sweepkit/linkcheck/web_address.h"

namespace sweepkit::links {
namespace {

// The first call only measures and the second fills the buffer. The length is passed explicitly,
// so no terminator is counted or converted; a failed measurement gives 0 and an empty result.
std::wstring wide(const std::string& text) {
  if (text.empty()) return {};
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
  return out;
}

std::string narrow(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                      nullptr, nullptr);
  return out;
}

// The socket's own "timed out" (WSAETIMEDOUT), which some WinHTTP versions
// report for a wait past its limit instead of ERROR_WINHTTP_TIMEOUT.
constexpr DWORD kSocketTimedOut = 10060;

// The choice steers the checker: Other makes it try a GET after a failed HEAD, whereas the other
// failures end the check of that address.
HttpResponse::Failure failureOf(DWORD error) {
  switch (error) {
    case ERROR_WINHTTP_TIMEOUT:
    case kSocketTimedOut:
      return HttpResponse::Failure::Timeout;
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
      return HttpResponse::Failure::Dns;
    case ERROR_WINHTTP_CANNOT_CONNECT:
    case ERROR_WINHTTP_CONNECTION_ERROR:
      return HttpResponse::Failure::Refused;
    case ERROR_WINHTTP_SECURE_FAILURE:
    case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
    case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
    case ERROR_WINHTTP_SECURE_INVALID_CA:
    case ERROR_WINHTTP_SECURE_CERT_REV_FAILED:
    case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
    case ERROR_WINHTTP_SECURE_INVALID_CERT:
    case ERROR_WINHTTP_SECURE_CERT_REVOKED:
    case ERROR_WINHTTP_SECURE_CERT_WRONG_USAGE:
    // A server that demands a client certificate fails in the TLS handshake, so it is grouped with
    // the certificate errors.
    case ERROR_WINHTTP_CLIENT_AUTH_CERT_NEEDED:
      return HttpResponse::Failure::Tls;
    case ERROR_WINHTTP_INVALID_URL:
    case ERROR_WINHTTP_UNRECOGNIZED_SCHEME:
      return HttpResponse::Failure::Invalid;
    case ERROR_WINHTTP_OPERATION_CANCELLED:
      return HttpResponse::Failure::Cancelled;
    default:
      return HttpResponse::Failure::Other;
  }
}

// A header's value, or "" when the answer has none.
std::wstring header(HINTERNET request, DWORD query) {
  DWORD size = 0;
  WinHttpQueryHeaders(request, query, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER, &size,
                      WINHTTP_NO_HEADER_INDEX);
  // The measuring call is expected to fail with this error and to leave the needed size; another
  // error, such as a header not found, means there is no value to read.
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return {};
  // size is in bytes, so it is divided by the width of a character; one more element leaves room
  // at the end.
  std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1);
  if (!WinHttpQueryHeaders(request, query, WINHTTP_HEADER_NAME_BY_INDEX, buffer.data(), &size,
                           WINHTTP_NO_HEADER_INDEX)) {
    return {};
  }
  // After success size no longer counts the terminator, so the string ends with the value.
  return std::wstring(buffer.data(), size / sizeof(wchar_t));
}

// Closes a WinHTTP handle when it goes out of scope.
struct Handle {
  explicit Handle(HINTERNET h) : handle(h) {}
  ~Handle() {
    if (handle) WinHttpCloseHandle(handle);
  }
  // A copy would close the same handle a second time.
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HINTERNET handle;
};

// The session is the only member, and fetch keeps everything else in locals, so the checker's
// workers can call it at the same time.
class WinHttpTransport final : public HttpTransport {
 public:
  // Opened without the asynchronous flag, so the calls in fetch block until they are done or time
  // out.
  WinHttpTransport()
      : m_session(WinHttpOpen(L"Sweepkit", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                              WINHTTP_NO_PROXY_BYPASS, 0)) {}

  HttpResponse fetch(const HttpRequest& request) override {
    HttpResponse response;
    if (request.cancel && request.cancel->load()) {
      response.failure = HttpResponse::Failure::Cancelled;
      return response;
    }
    if (!m_session.handle) return fail(GetLastError());
    const std::wstring url = wide(request.url);
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    // A length of -1 with a null pointer asks WinHttpCrackUrl to point into url instead of
    // copying. The parts are not terminated, so they are copied below by length, while url is
    // still alive.
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!WinHttpCrackUrl(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts)) {
      return fail(ERROR_WINHTTP_INVALID_URL);
    }
    const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
    std::wstring path(parts.lpszUrlPath, parts.dwUrlPathLength);
    // The extra info holds the query, which belongs to what the server is asked for.
    path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (path.empty()) path = L"/";
    const bool secure = parts.nScheme == INTERNET_SCHEME_HTTPS;

    Handle connection(WinHttpConnect(m_session.handle, host.c_str(), parts.nPort, 0));
    if (!connection.handle) return fail(GetLastError());
    // Declared after connection, so it is closed first, before the handle it was opened from.
    Handle req(WinHttpOpenRequest(connection.handle, request.head ? L"HEAD" : L"GET", path.c_str(),
                                  nullptr, WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                  secure ? WINHTTP_FLAG_SECURE : 0));
    if (!req.handle) return fail(GetLastError());
    const int ms = static_cast<int>(request.timeout.count());
    WinHttpSetTimeouts(req.handle, ms, ms, ms, ms);
    // The wait for the answer's headers has a limit of its own (90 s unless set).
    DWORD headersMs = static_cast<DWORD>(ms);
    WinHttpSetOption(req.handle, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &headersMs,
                     sizeof headersMs);
    // The checker has to see each redirect itself, to count the hops, find loops and tell
    // permanent moves from temporary ones.
    DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
    WinHttpSetOption(req.handle, WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof policy);
    // Sent as a header with each request, because the session is opened under a fixed name and the
    // agent comes with the request.
    const std::wstring agent = L"User-Agent: " + wide(request.userAgent);
    // The answer is awaited only if the send succeeded, and GetLastError is read before the
    // handles close.
    if (!WinHttpSendRequest(req.handle, agent.c_str(), static_cast<DWORD>(agent.size()),
                            WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
        !WinHttpReceiveResponse(req.handle, nullptr)) {
      return fail(GetLastError());
    }
    DWORD status = 0;
    DWORD size = sizeof status;
    if (!WinHttpQueryHeaders(req.handle, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size,
                             WINHTTP_NO_HEADER_INDEX)) {
      return fail(GetLastError());
    }
    // An error status such as 404 is still an answer, so it is passed on as a code and not through
    // fail.
    response.code = static_cast<int>(status);
    const std::string location = narrow(header(req.handle, WINHTTP_QUERY_LOCATION));
    if (!location.empty()) response.location = resolveAddress(request.url, location);
    response.retryAfter = narrow(header(req.handle, WINHTTP_QUERY_RETRY_AFTER));
    return response;
  }

 private:
  static HttpResponse fail(DWORD error) {
    HttpResponse response;
    response.failure = failureOf(error);
    return response;
  }

  Handle m_session;
};

}  // namespace

// Does not return null even when the session could not be opened; fetch then reports a failure for
// the request.
std::unique_ptr<HttpTransport> makeSystemTransport() {
  return std::make_unique<WinHttpTransport>();
}

}  // namespace sweepkit::links
