/*
 * Runs a HEAD request through libcurl's multi interface so that the caller is not held up while
 * the server answers. Head builds the handles and gives the transfer its first push; later Poll
 * calls move it on until curl reports it finished. The outcome leaves InProgress once, and from
 * then on Poll returns at once without touching curl.
 */
#include "platform/http/http.h"

#include <curl/curl.h>

#include <mutex>

#include "platform/core/exceptions.h"

namespace platform {

namespace {
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}
}  // namespace

struct HttpRequest::Impl {
  CURLM* multi = nullptr;
  CURL* easy = nullptr;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  ~Impl() {
    // The easy handle must leave the multi handle before either is cleaned up. The null checks
    // cover a setup that failed halfway, when Head throws.
    if (multi && easy) curl_multi_remove_handle(multi, easy);
    if (easy) curl_easy_cleanup(easy);
    if (multi) curl_multi_cleanup(multi);
  }
};

std::unique_ptr<HttpRequest> HttpRequest::Head(const std::string& url, long timeoutSeconds) {
  GlobalInit();
  std::unique_ptr<HttpRequest> r(new HttpRequest());
  r->impl_ = std::make_unique<Impl>();
  Impl& i = *r->impl_;
  i.easy = curl_easy_init();
  i.multi = curl_multi_init();
  if (!i.easy || !i.multi) throw Exception("The HTTP client could not be set up.");
  curl_easy_setopt(i.easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(i.easy, CURLOPT_NOBODY, 1L);
  curl_easy_setopt(i.easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(i.easy, CURLOPT_ERRORBUFFER, i.errorBuffer);
  curl_easy_setopt(i.easy, CURLOPT_PROTOCOLS_STR, "http,https");
  if (timeoutSeconds > 0) curl_easy_setopt(i.easy, CURLOPT_TIMEOUT, timeoutSeconds);
  curl_multi_add_handle(i.multi, i.easy);
  r->Poll();
  return r;
}

HttpRequest::~HttpRequest() = default;

bool HttpRequest::Poll() {
  if (isDone()) return true;
  Impl& i = *impl_;
  int running = 0;
  const CURLMcode mc = curl_multi_perform(i.multi, &running);
  if (mc != CURLM_OK) {
    outcome_ = HttpOutcome::ConnectionError;
    error_ = curl_multi_strerror(mc);
    return true;
  }
  int left = 0;
  // A failed transfer ends up here too, since curl_multi_perform reports only faults of the multi
  // handle itself.
  while (CURLMsg* msg = curl_multi_info_read(i.multi, &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    const CURLcode rc = msg->data.result;
    curl_easy_getinfo(i.easy, CURLINFO_RESPONSE_CODE, &code_);
    if (rc != CURLE_OK) {
      outcome_ = HttpOutcome::ConnectionError;
      error_ = i.errorBuffer[0] ? i.errorBuffer : curl_easy_strerror(rc);
    } else if (code_ >= 400) {
      // A 404 is a completed transfer for curl, so the status is checked separately.
      outcome_ = HttpOutcome::ProtocolError;
      error_ = "HTTP status " + std::to_string(code_);
    } else {
      outcome_ = HttpOutcome::Success;
    }
  }
  return isDone();
}

}  // namespace platform
