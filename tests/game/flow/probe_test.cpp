/*
 * Runs the connection probe and the HTTP request beneath it against real sockets on the loopback
 * address. A small server thread answers with a fixed status or stays silent, and a closed port
 * stands for a refused connection. The probe runs as a coroutine on a host component, so the tests
 * step frames and sleep briefly in between until it reports. Deadlines in real time keep most of
 * these waits from hanging.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "game/flow/coroutine_template.h"
#include "platform/http/http.h"
#include "tests/testkit/test_world.h"

namespace {

// A tiny HTTP server on 127.0.0.1 answering every request with a fixed status, or never.
class LocalServer {
 public:
  explicit LocalServer(int status) : status_(status) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname reads it back for url(), so runs side
    // by side don't collide.
    a.sin_port = 0;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 8) != 0) throw std::runtime_error("bind");
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    // Started last: Serve needs the listening socket and members declared after thread_, which are
    // constructed by the time this body runs.
    thread_ = std::thread([this] { Serve(); });
  }
  ~LocalServer() {
    stop_ = true;
    // The server thread uses the sockets and held_, so it has to end before they are closed; after
    // the join no lock is needed.
    thread_.join();
    for (int c : held_) ::close(c);
    ::close(fd_);
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  int requests() const { return requests_; }
  std::string lastMethod() const {
    // The server thread writes method_ while the test may read it, and a string, unlike the atomic
    // counter, needs the lock.
    std::lock_guard<std::mutex> lock(mutex_);
    return method_;
  }

 private:
  void Serve() {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      // Waits at most 20 ms at a time, so that stop_ is noticed soon even when no client connects.
      if (::poll(&p, 1, 20) <= 0) continue;
      const int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) continue;
      std::string req;
      char buf[1024];
      // A blank line ends the request headers, which may arrive in several reads. One second of
      // silence or a closed connection ends the wait too.
      while (req.find("\r\n\r\n") == std::string::npos) {
        pollfd q{c, POLLIN, 0};
        if (::poll(&q, 1, 1000) <= 0) break;
        const ssize_t n = ::read(c, buf, sizeof buf);
        if (n <= 0) break;
        req.append(buf, static_cast<size_t>(n));
      }
      {
        std::lock_guard<std::mutex> lock(mutex_);
        // The first word of the request line: "HEAD / HTTP/1.1" gives "HEAD". Method and count are
        // stored before the answer goes out, so a client that has its answer finds both up to
        // date.
        method_ = req.substr(0, req.find(' '));
      }
      ++requests_;
      if (status_ == 0) {  // never answer: the client has to give up
        // Kept open until the destructor, because closing it would end the request at once instead
        // of letting it time out.
        held_.push_back(c);
        continue;
      }
      const std::string reason = status_ == 200 ? "OK" : "Not Found";
      const std::string answer = "HTTP/1.1 " + std::to_string(status_) + " " + reason +
                                 "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
      (void)!::write(c, answer.data(), answer.size());
      ::close(c);
    }
  }
  int status_;
  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0};
  mutable std::mutex mutex_;
  std::string method_;
  std::vector<int> held_;
};

// A port on 127.0.0.1 where nothing listens.
std::string RefusingUrl() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  // The system has picked a free port, whose number is read before the socket is closed. The
  // socket never listened, so a connection to it is refused.
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/";
}

// Carries the probe's coroutine and needs no behaviour of its own.
struct Host : platform::Component {};

// Steps frames until the probe reports, giving the network real time between frames.
std::optional<bool> RunProbe(const std::string& url, int timeout) {
  testkit::TestWorld w;
  auto* host = w.Create("Host")->AddComponent<Host>();
  std::optional<bool> result;
  CoroutineTemplate::CheckInternetConnection(host, [&](bool ok) { result = ok; }, timeout, url);
  // Longer than the longest request timeout used here, 5 s. An empty result therefore means that
  // the probe never reported, which is different from false.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (!result && std::chrono::steady_clock::now() < giveUp) {
    w.Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return result;
}

}  // namespace

TEST(ConnectionProbe, OnlyAnAnswerOf200CountsAsConnected) {
  struct Case {
    const char* name;
    int status;  // 0: the server never answers
    int timeout;
    bool expected;
  };
  // The silent server gets a timeout of 1 s to keep the test short; the others answer at once and
  // never use up their 5 s.
  const std::vector<Case> cases = {
      {"200", 200, 5, true},
      {"404", 404, 5, false},
      {"timeout", 0, 1, false},
  };
  for (const Case& c : cases) {
    LocalServer server(c.status);
    const auto result = RunProbe(server.url(), c.timeout);
    ASSERT_TRUE(result.has_value()) << c.name;
    EXPECT_EQ(*result, c.expected) << c.name;
    // Each case has its own server, so exactly 1 also shows that a failure is not retried.
    EXPECT_EQ(server.requests(), 1) << c.name;
    EXPECT_EQ(server.lastMethod(), "HEAD") << c.name;
  }
}

TEST(ConnectionProbe, RefusedConnectionReportsFalse) {
  const auto result = RunProbe(RefusingUrl(), 5);
  ASSERT_TRUE(result.has_value());
  EXPECT_FALSE(*result);
}

TEST(ConnectionProbe, RequestOutcomeKinds) {
  struct Case {
    int status;
    platform::HttpOutcome outcome;
  };
  for (const Case c : {Case{200, platform::HttpOutcome::Success}, Case{404, platform::HttpOutcome::ProtocolError}}) {
    LocalServer server(c.status);
    auto r = platform::HttpRequest::Head(server.url(), 5);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!r->Poll() && std::chrono::steady_clock::now() < giveUp) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // A 404 is a protocol error but keeps its response code; the refused request below got no
    // response, so its code is 0.
    EXPECT_EQ(r->outcome(), c.outcome);
    EXPECT_EQ(r->responseCode(), c.status);
  }
  auto refused = platform::HttpRequest::Head(RefusingUrl(), 5);
  while (!refused->Poll()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_EQ(refused->outcome(), platform::HttpOutcome::ConnectionError);
  EXPECT_EQ(refused->responseCode(), 0);
}

TEST(ConnectionProbe, MissingCallbackEndsTheProbeWithAnError) {
  LocalServer server(200);
  testkit::TestWorld w;
  auto* host = w.Create("Host")->AddComponent<Host>();
  auto item = CoroutineTemplate::CheckInternetConnection(host, nullptr, 5, server.url());
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // With no callback to set a result, the coroutine itself is watched. The loop can also end at
  // the deadline, so the state is checked again afterwards.
  while (item->Coroutine().isRunning() && std::chrono::steady_clock::now() < giveUp) {
    w.Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_FALSE(item->Coroutine().isRunning());
  EXPECT_EQ(w.log().Count(platform::LogLevel::Error), 1);
}
