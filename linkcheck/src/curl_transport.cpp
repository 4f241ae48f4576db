// The HTTP transport on libcurl: one easy handle per request in flight, kept
// in a pool so connections are reused; redirects are not followed here.
//
// libcurl is opened on the first request instead of being linked: linked, it
// and the libraries it brings along (TLS, Kerberos, LDAP and more) are loaded
// and set up at every start, some six megabytes of memory for each run,
// while most runs check no external link at all.
#include <curl/curl.h>
#include <dlfcn.h>

#include <mutex>
#include <type_traits>
#include <vector>

#include "sweepkit/linkcheck/http_transport.h"

namespace sweepkit::links {
namespace {

// The functions of libcurl this transport calls, from the library opened at run time.
struct CurlLibrary {
  decltype(&curl_global_init) globalInit = nullptr;
  decltype(&curl_easy_init) easyInit = nullptr;
  decltype(&curl_easy_cleanup) easyCleanup = nullptr;
  decltype(&curl_easy_reset) easyReset = nullptr;
  decltype(&curl_easy_setopt) easySetopt = nullptr;
  decltype(&curl_easy_perform) easyPerform = nullptr;
  decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
};

// libcurl opened and set up once for the whole process, on first use; null
// when the system has no libcurl (every request then fails as Other). The
// library stays loaded until the process ends.
const CurlLibrary* curlLibrary() {
  static const CurlLibrary* const library = []() -> const CurlLibrary* {
#ifdef __APPLE__
    const char* const names[] = {"libcurl.4.dylib", "libcurl.dylib"};
#else
    const char* const names[] = {"libcurl.so.4", "libcurl-gnutls.so.4", "libcurl.so"};
#endif
    void* handle = nullptr;
    for (const char* name : names) {
      if ((handle = dlopen(name, RTLD_NOW | RTLD_LOCAL))) break;
    }
    if (!handle) return nullptr;
    static CurlLibrary curl;
    auto bind = [&](auto& function, const char* name) {
      function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle, name));
      return function != nullptr;
    };
    if (!bind(curl.globalInit, "curl_global_init") || !bind(curl.easyInit, "curl_easy_init") ||
        !bind(curl.easyCleanup, "curl_easy_cleanup") || !bind(curl.easyReset, "curl_easy_reset") ||
        !bind(curl.easySetopt, "curl_easy_setopt") ||
        !bind(curl.easyPerform, "curl_easy_perform") ||
        !bind(curl.easyGetinfo, "curl_easy_getinfo") ||
        curl.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      return nullptr;
    }
    return &curl;
  }();
  return library;
}

// ASCII only and independent of the locale, which suits header names.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Keeps the Retry-After header of the last answer (a redirect's headers come
// before the next answer's, so each status line starts afresh).
std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto* retryAfter = static_cast<std::string*>(user);
  const std::string_view line(data, size * count);
  if (line.substr(0, 5) == "HTTP/") retryAfter->clear();
  constexpr std::string_view kName = "retry-after:";
  if (line.size() > kName.size()) {
    bool match = true;
    for (std::size_t i = 0; i < kName.size() && match; ++i) match = lower(line[i]) == kName[i];
    if (match) {
      std::string_view value = line.substr(kName.size());
      while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) {
        value.remove_prefix(1);
      }
      // The line comes with its CR and LF, so "Retry-After: 120" is kept as "120" with nothing
      // around it.
      while (!value.empty() && (value.back() == '\r' || value.back() == '\n' ||
                                value.back() == ' ' || value.back() == '\t')) {
        value.remove_suffix(1);
      }
      retryAfter->assign(value);
    }
  }
  // libcurl takes a count other than the one it passed as an error and ends the transfer.
  return size * count;
}

// The body is not needed: the first bytes of it end the transfer.
std::size_t onBody(char*, std::size_t, std::size_t, void*) { return 0; }

// libcurl calls this repeatedly during a transfer; a non-zero return aborts it with
// CURLE_ABORTED_BY_CALLBACK, which failureOf maps to Cancelled. With a null pointer the request
// cannot be cancelled.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* cancel = static_cast<const std::atomic<bool>*>(user);
  return cancel && cancel->load() ? 1 : 0;
}

HttpResponse::Failure failureOf(CURLcode code) {
  switch (code) {
    case CURLE_OK:
    case CURLE_WRITE_ERROR:  // onBody ended the transfer after the headers
      return HttpResponse::Failure::None;
    case CURLE_OPERATION_TIMEDOUT:
      return HttpResponse::Failure::Timeout;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return HttpResponse::Failure::Dns;
    case CURLE_COULDNT_CONNECT:
      return HttpResponse::Failure::Refused;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_USE_SSL_FAILED:
      return HttpResponse::Failure::Tls;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
      return HttpResponse::Failure::Invalid;
    case CURLE_ABORTED_BY_CALLBACK:
      return HttpResponse::Failure::Cancelled;
    default:
      return HttpResponse::Failure::Other;
  }
}

class CurlTransport final : public HttpTransport {
 public:
  ~CurlTransport() override {
    for (CURL* handle : m_idle) m_curl->easyCleanup(handle);
  }

  HttpResponse fetch(const HttpRequest& request) override {
    HttpResponse response;
    CURL* handle = take();
    if (!handle) {
      response.failure = HttpResponse::Failure::Other;
      return response;
    }
    std::string retryAfter;
    m_curl->easySetopt(handle, CURLOPT_URL, request.url.c_str());
    m_curl->easySetopt(handle, CURLOPT_NOBODY, request.head ? 1L : 0L);
    if (!request.head) m_curl->easySetopt(handle, CURLOPT_HTTPGET, 1L);
    m_curl->easySetopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    m_curl->easySetopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    m_curl->easySetopt(handle, CURLOPT_NOSIGNAL, 1L);
    m_curl->easySetopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()));
    m_curl->easySetopt(handle, CURLOPT_USERAGENT, request.userAgent.c_str());
    m_curl->easySetopt(handle, CURLOPT_HEADERFUNCTION, onHeader);
    m_curl->easySetopt(handle, CURLOPT_HEADERDATA, &retryAfter);
    m_curl->easySetopt(handle, CURLOPT_WRITEFUNCTION, onBody);
    m_curl->easySetopt(handle, CURLOPT_NOPROGRESS, 0L);
    m_curl->easySetopt(handle, CURLOPT_XFERINFOFUNCTION, onProgress);
    m_curl->easySetopt(handle, CURLOPT_XFERINFODATA, request.cancel);
    const CURLcode code = m_curl->easyPerform(handle);
    response.failure = failureOf(code);
    if (response.failure == HttpResponse::Failure::None) {
      long status = 0;
      m_curl->easyGetinfo(handle, CURLINFO_RESPONSE_CODE, &status);
      response.code = static_cast<int>(status);
      if (response.code == 0) response.failure = HttpResponse::Failure::Other;
      char* location = nullptr;
      if (m_curl->easyGetinfo(handle, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location) {
        response.location = location;
      }
      response.retryAfter = std::move(retryAfter);
    }
    // A handle whose transfer was cut short is not reused: its connection is closed.
    give(handle, code == CURLE_OK);
    return response;
  }

 private:
  // An idle handle or a new one; null when libcurl cannot be had.
  CURL* take() {
    std::lock_guard lock(m_mutex);
    if (!m_curl) m_curl = curlLibrary();
    if (!m_curl) return nullptr;
    if (!m_idle.empty()) {
      CURL* handle = m_idle.back();
      m_idle.pop_back();
      m_curl->easyReset(handle);
      return handle;
    }
    return m_curl->easyInit();
  }

  void give(CURL* handle, bool reusable) {
    if (!reusable) {
      m_curl->easyCleanup(handle);
      return;
    }
    std::lock_guard lock(m_mutex);
    m_idle.push_back(handle);
  }

  std::mutex m_mutex;
  const CurlLibrary* m_curl = nullptr;  // set by the first take(), under m_mutex
  std::vector<CURL*> m_idle;
};

}  // namespace

std::unique_ptr<HttpTransport> makeSystemTransport() { return std::make_unique<CurlTransport>(); }

}  // namespace sweepkit::links
