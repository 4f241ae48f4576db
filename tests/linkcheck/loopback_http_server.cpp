#include "loopback_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace sweepkit::links::testing {
namespace {

// A handler stays blocked through its answer's delay, so this caps how many requests can be in
// progress, and with it what mostAtOnce() can report. Keep it above the concurrency the tests ask
// for.
constexpr unsigned kHandlers = 16;

// Returns a listening socket that the caller must close, and stores its port. On failure the
// socket is closed before the throw.
int listenOnLoopback(int* port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) throw std::runtime_error("socket");
  const int yes = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free one; getsockname below then overwrites the address with the
  // port chosen.
  address.sin_port = 0;
  socklen_t size = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 256) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    ::close(fd);
    throw std::runtime_error("bind");
  }
  *port = ntohs(address.sin_port);
  return fd;
}

// The defaults describe a plain 200 sent at once. The redirects below fill the first three fields
// by position, so their order matters. The extra header is pasted in as it stands and must bring
// its own line end.
struct Answer {
  int code = 200;
  std::string location;
  std::string extraHeader;
  std::chrono::milliseconds delay{0};
};

const char* reasonPhrase(int code) {
  switch (code) {
    case 200:
      return "OK";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 308:
      return "Permanent Redirect";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 410:
      return "Gone";
    case 429:
      return "Too Many Requests";
    case 500:
      return "Internal Server Error";
    case 501:
      return "Not Implemented";
    default:
      return "Status";
  }
}

}  // namespace

// The TLS listener's context with its freshly made key and certificate.
struct LoopbackHttpServer::Tls {
  Tls() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    if (!key || !cert) throw std::runtime_error("key");
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Valid from an hour ago until an hour from now, so a clock that is slightly off does not
    // matter.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // Naming the certificate as its own issuer makes it self-signed, so a client that verifies
    // certificates rejects it.
    X509_set_issuer_name(cert, name);
    // Signing comes last, because the signature covers the fields set above.
    X509_sign(cert, key, EVP_sha256());
    ctx = SSL_CTX_new(TLS_server_method());
    if (!ctx || SSL_CTX_use_certificate(ctx, cert) != 1 || SSL_CTX_use_PrivateKey(ctx, key) != 1) {
      throw std::runtime_error("tls");
    }
    // The context holds its own references to both, so these can be released.
    X509_free(cert);
    EVP_PKEY_free(key);
  }
  ~Tls() { SSL_CTX_free(ctx); }
  SSL_CTX* ctx = nullptr;
};

// The sockets and the TLS context must exist before the threads start, since those use them at
// once. SIGPIPE is ignored for the whole process because SSL_write, unlike the plain send, cannot
// be given MSG_NOSIGNAL.
LoopbackHttpServer::LoopbackHttpServer() {
  ::signal(SIGPIPE, SIG_IGN);
  m_tls = new Tls();
  m_listener = listenOnLoopback(&m_port);
  m_tlsListener = listenOnLoopback(&m_tlsPort);
  m_acceptor = std::thread([this] { accept(); });
  for (unsigned i = 0; i < kHandlers; ++i) m_handlers.emplace_back([this] { serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
  {
    // The flag is set under the mutex so that a handler which has just tested it and is about to
    // sleep cannot miss the wake-up.
    std::lock_guard lock(m_mutex);
    m_stop = true;
  }
  m_cv.notify_all();
  m_stopCv.notify_all();
  // Takes up to one poll interval of 50 ms. After it no new connection can join the queue.
  m_acceptor.join();
  for (std::thread& t : m_handlers) t.join();
  // Connections still queued were never taken by a handler, so they are closed here. With all
  // threads joined, no lock is needed.
  for (auto& [fd, tls] : m_connections) ::close(fd);
  ::close(m_listener);
  ::close(m_tlsListener);
  delete m_tls;
}

std::string LoopbackHttpServer::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(m_port) + std::string(path);
}

std::string LoopbackHttpServer::tlsUrl(std::string_view path) const {
  return "https://127.0.0.1:" + std::to_string(m_tlsPort) + std::string(path);
}

// Takes a free port from the system and gives it straight back. Connections to it are refused as
// long as no other socket takes that port.
std::string LoopbackHttpServer::closedPortUrl() {
  int port = 0;
  ::close(listenOnLoopback(&port));
  return "http://127.0.0.1:" + std::to_string(port) + "/";
}

// Returns a copy, since handlers may add times once the lock is released. Times are stored without
// the query, so ask for "/wait" and not "/wait?n=3".
std::vector<std::chrono::steady_clock::time_point> LoopbackHttpServer::arrivals(
    const std::string& path) const {
  std::lock_guard lock(m_mutex);
  const auto it = m_arrivals.find(path);
  return it == m_arrivals.end() ? std::vector<std::chrono::steady_clock::time_point>() : it->second;
}

std::string LoopbackHttpServer::lastUserAgent() const {
  std::lock_guard lock(m_mutex);
  return m_lastUserAgent;
}

void LoopbackHttpServer::accept() {
  pollfd fds[2] = {{m_listener, POLLIN, 0}, {m_tlsListener, POLLIN, 0}};
  while (!m_stop) {
    // The short timeout lets the loop notice the stop flag when nobody connects.
    if (::poll(fds, 2, 50) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (!(fds[i].revents & POLLIN)) continue;
      const int fd = ::accept(fds[i].fd, nullptr, nullptr);
      if (fd < 0) continue;
      // Without a receive limit, a client that connects and sends nothing would hold a handler,
      // and the destructor's join, indefinitely.
      timeval limit{5, 0};
      ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
      std::lock_guard lock(m_mutex);
      m_connections.emplace_back(fd, i == 1);
      m_cv.notify_one();
    }
  }
}

// Stopping takes precedence over connections still queued. The socket is closed here, so answer()
// must not close it on any of its returns.
void LoopbackHttpServer::serve() {
  for (;;) {
    std::pair<int, bool> connection;
    {
      std::unique_lock lock(m_mutex);
      m_cv.wait(lock, [&] { return m_stop || !m_connections.empty(); });
      if (m_stop) return;
      connection = m_connections.front();
      m_connections.pop_front();
    }
    answer(connection.first, connection.second);
    ::close(connection.first);
  }
}

void LoopbackHttpServer::answer(int fd, bool tls) {
  SSL* ssl = nullptr;
  if (tls) {
    ssl = SSL_new(m_tls->ctx);
    SSL_set_fd(ssl, fd);
    // The handshake fails when the client rejects the certificate. Nothing has been counted yet,
    // so such a connection leaves no trace in the figures.
    if (SSL_accept(ssl) != 1) {
      SSL_free(ssl);
      return;
    }
  }
  auto receive = [&](char* buffer, int size) {
    return ssl ? SSL_read(ssl, buffer, size) : static_cast<int>(::recv(fd, buffer, size, 0));
  };
  auto sendAll = [&](const std::string& text) {
    if (ssl) {
      SSL_write(ssl, text.data(), static_cast<int>(text.size()));
    } else {
      ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    }
  };
  std::string request;
  char buffer[4096];
  // Reads up to the blank line that ends the headers, or to 64 KiB, the end of the stream or the
  // receive limit.
  while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
    const int got = receive(buffer, sizeof buffer);
    if (got <= 0) break;
    request.append(buffer, static_cast<std::size_t>(got));
  }
  const std::size_t lineEnd = request.find("\r\n");
  const std::size_t space = request.find(' ');
  const std::size_t space2 = request.find(' ', space + 1);
  // A missing second space gives npos, the largest value, so the last comparison covers that case
  // too.
  if (lineEnd == std::string::npos || space == std::string::npos || space2 > lineEnd) {
    if (ssl) SSL_free(ssl);
    return;
  }
  const std::string method = request.substr(0, space);
  // For "GET /ok HTTP/1.1" the spaces are at 3 and 7, which gives 3 characters from position 4:
  // "/ok".
  std::string path = request.substr(space + 1, space2 - space - 1);
  if (const std::size_t query = path.find('?'); query != std::string::npos) path.resize(query);
  const bool head = method == "HEAD";
  std::string userAgent;
  if (const std::size_t at = request.find("\r\nUser-Agent: "); at != std::string::npos) {
    // 14 is the length of the text searched for, line end and trailing space included.
    const std::size_t start = at + 14;
    userAgent = request.substr(start, request.find("\r\n", start) - start);
  }

  std::size_t earlier = 0;
  {
    std::lock_guard lock(m_mutex);
    auto& times = m_arrivals[path];
    // Counting and adding happen under one lock, so exactly one request per path sees 0. /busy
    // relies on this, and HEAD and GET share the count.
    earlier = times.size();
    times.push_back(std::chrono::steady_clock::now());
    m_lastUserAgent = userAgent;
  }
  ++m_requests;
  const unsigned now = ++m_atOnce;
  unsigned most = m_mostAtOnce;
  // Raises the maximum without a lock. A failed exchange reloads the stored value: with 3 in
  // progress and 2 stored, another thread storing 4 first ends the loop.
  while (now > most && !m_mostAtOnce.compare_exchange_weak(most, now)) {
  }

  Answer a;
  if (path == "/ok") {
  } else if (path == "/wait") {
    a.delay = std::chrono::milliseconds(150);
  } else if (path == "/slow") {
    a.delay = std::chrono::milliseconds(5000);
  } else if (path == "/missing") {
    a.code = 404;
  } else if (path == "/gone") {
    a.code = 410;
  } else if (path == "/error") {
    a.code = 500;
  } else if (path == "/moved") {
    a = {301, "/ok", ""};
  } else if (path == "/moved-twice") {
    a = {308, "/moved", ""};
  } else if (path == "/moved-relative") {
    a = {301, "ok", ""};
  } else if (path == "/temp") {
    a = {302, "/ok", ""};
  } else if (path == "/moved-then-temp") {
    a = {301, "/temp", ""};
  } else if (path == "/moved-to-missing") {
    a = {301, "/missing", ""};
  } else if (path == "/loop-a") {
    a = {302, "/loop-b", ""};
  } else if (path == "/loop-b") {
    a = {302, "/loop-a", ""};
  } else if (path.rfind("/chain/", 0) == 0) {
    // Skips the 7 characters of "/chain/": /chain/11 redirects to /chain/10, and /chain/0 keeps
    // the default 200.
    const int n = std::atoi(path.c_str() + 7);
    if (n > 0) a = {302, "/chain/" + std::to_string(n - 1), ""};
  } else if (path == "/no-head") {
    a.code = head ? 405 : 200;
  } else if (path == "/head-not-implemented") {
    a.code = head ? 501 : 200;
  } else if (path == "/head-missing") {
    a.code = head ? 404 : 200;
  } else if (path == "/busy") {
    if (earlier == 0) a = {429, "", "Retry-After: 1\r\n"};
  } else {
    a.code = 404;
  }
  if (a.delay.count() > 0) {
    // Waits on the stop condition instead of sleeping, so the destructor need not sit out the 5 s
    // of /slow. The mutex is released meanwhile, so other requests go on.
    std::unique_lock lock(m_mutex);
    m_stopCv.wait_for(lock, a.delay, [&] { return m_stop.load(); });
  }
  const std::string body = "<html><body>" + std::to_string(a.code) + "</body></html>\n";
  std::string response =
      "HTTP/1.1 " + std::to_string(a.code) + " " + reasonPhrase(a.code) +
      "\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(body.size()) +
      "\r\nConnection: close\r\n";
  if (!a.location.empty()) response += "Location: " + a.location + "\r\n";
  // The added line end is the blank line that closes the headers.
  response += a.extraHeader + "\r\n";
  // HEAD gets the same headers, Content-Length included, but no body.
  if (!head) response += body;
  // Counted out before the answer leaves, so the client cannot start its next
  // request while this one still counts.
  --m_atOnce;
  sendAll(response);
  if (ssl) {
    SSL_shutdown(ssl);
    SSL_free(ssl);
  }
}

}  // namespace sweepkit::links::testing
