// The bridge's refusals, as a table: each request below is refused with
// its status and error code, and none of them touches the unit or the
// files. The port is open while they arrive, so a scan or a close that got
// through would show as an event, a file or a closed port. Then what a
// listed origin may do.
#include <string>
#include <vector>

#include "bridge_fixture_linux.h"

namespace bridge_test {
namespace {

// Given to the bridge as its one listed origin and sent as the Origin header. The answer is
// compared with this exact text, so it is kept in lower case and without a final slash.
constexpr char kAllowed[] = "http://allowed.example:3000";

// A row is a template: the port and the token are known only once the bridge runs, so Send fills
// in the placeholders. Status and code are both checked, since several refusals share a status.
struct Refusal {
  const char* what;
  std::string method;
  std::string target;
  Headers headers;  // "TOKEN" stands for the bridge's token, "HOST" for its own Host
  std::string body;
  int status;
  const char* code;
};

// The rows also pin the order of the checks. A wrong Host gives 421 even with the right token, and
// a foreign origin without a token gives 403 and not 401, so Host and Origin are judged before the
// token. A missing token is 401 and a wrong one 403.
std::vector<Refusal> Refusals() {
  const std::string json = "application/json";
  // One more digit makes a well-formed id. With "0" the request gets as far as the lookup and ends
  // in no-such-picture; with "A" the path itself does not match and the answer is not-found.
  const std::string zeros = "0000000000000000000000000000000";  // 31 digits
  return {
      {"a rebinding name",
       "GET",
       "/api/v1/status",
       {{"Host", "attacker.example:PORT"}},
       "",
       421,
       "host-not-allowed"},
      {"a rebinding name, token and all",
       "POST",
       "/api/v1/scan",
       {{"Host", "attacker.example:PORT"}, {"X-Velmora-Token", "TOKEN"}},
       "",
       421,
       "host-not-allowed"},
      {"loopback on another port",
       "GET",
       "/api/v1/status",
       {{"Host", "127.0.0.1:1"}},
       "",
       421,
       "host-not-allowed"},
      {"no Host", "GET", "/api/v1/status", {{"Host", ""}}, "", 421, "host-not-allowed"},
      {"two Hosts",
       "GET",
       "/api/v1/status",
       {{"Host", "HOST"}, {"Host", "attacker.example"}},
       "",
       421,
       "host-not-allowed"},
      {"a foreign origin without the token",
       "POST",
       "/api/v1/scan",
       {{"Origin", "http://attacker.example"}},
       "",
       403,
       "origin-not-allowed"},
      {"a foreign origin with the token",
       "POST",
       "/api/v1/port/close",
       {{"Origin", "http://attacker.example"}, {"X-Velmora-Token", "TOKEN"}},
       "",
       403,
       "origin-not-allowed"},
      {"a foreign origin reading status",
       "GET",
       "/api/v1/status",
       {{"Origin", "https://attacker.example"}},
       "",
       403,
       "origin-not-allowed"},
      {"a foreign origin's event stream",
       "GET",
       "/api/v1/events",
       {{"Origin", "http://attacker.example"}},
       "",
       403,
       "origin-not-allowed"},
      {"the null origin",
       "POST",
       "/api/v1/scan",
       {{"Origin", "null"}, {"X-Velmora-Token", "TOKEN"}},
       "",
       403,
       "origin-not-allowed"},
      {"a foreign preflight",
       "OPTIONS",
       "/api/v1/scan",
       {{"Origin", "http://attacker.example"}, {"Access-Control-Request-Method", "POST"}},
       "",
       403,
       "origin-not-allowed"},
      {"a listed origin's preflight for PUT",
       "OPTIONS",
       "/api/v1/scan",
       {{"Origin", kAllowed}, {"Access-Control-Request-Method", "PUT"}},
       "",
       403,
       "preflight-refused"},
      {"a listed origin's preflight for a strange header",
       "OPTIONS",
       "/api/v1/scan",
       {{"Origin", kAllowed},
        {"Access-Control-Request-Method", "POST"},
        {"Access-Control-Request-Headers", "x-velmora-token, x-other"}},
       "",
       403,
       "preflight-refused"},
      {"a scan without the token", "POST", "/api/v1/scan", {}, "", 401, "token-missing"},
      {"a close without the token", "POST", "/api/v1/port/close", {}, "", 401, "token-missing"},
      {"a wrong token",
       "POST",
       "/api/v1/scan",
       {{"X-Velmora-Token", "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"}},
       "",
       403,
       "token-wrong"},
      {"the token and a wrong one",
       "POST",
       "/api/v1/scan",
       {{"X-Velmora-Token", "TOKEN"}, {"X-Velmora-Token", "x"}},
       "",
       403,
       "token-wrong"},
      {"a delete without the token",
       "DELETE",
       "/api/v1/pictures/" + zeros + "0",
       {},
       "",
       401,
       "token-missing"},
      {"an id that does not exist",
       "GET",
       "/api/v1/pictures/" + zeros + "0.png",
       {},
       "",
       404,
       "no-such-picture"},
      {"deleting an id that does not exist",
       "DELETE",
       "/api/v1/pictures/" + zeros + "1",
       {{"X-Velmora-Token", "TOKEN"}},
       "",
       404,
       "no-such-picture"},
      {"..", "GET", "/api/v1/pictures/../../bridge-PORT.token", {}, "", 404, "not-found"},
      {".. with an id", "GET", "/api/v1/pictures/" + zeros + "0/../../x.png", {}, "", 404, "not-found"},
      {"encoded separators", "GET", "/api/v1/pictures/..%2F..%2Fbridge-PORT.token", {}, "", 404, "not-found"},
      {"encoded dots", "GET", "/api/v1/pictures/%2e%2e%2f%2e%2e%2fetc%2fpasswd", {}, "", 404, "not-found"},
      {"backslashes", "GET", "/api/v1/pictures/..\\..\\x.png", {}, "", 404, "not-found"},
      {"an id in capitals", "GET", "/api/v1/pictures/" + zeros + "A.png", {}, "", 404, "not-found"},
      {"another extension", "GET", "/api/v1/pictures/" + zeros + "0.token", {}, "", 404, "not-found"},
      {"a 1 MiB body",
       "POST",
       "/api/v1/scan",
       {{"X-Velmora-Token", "TOKEN"}, {"Content-Type", json}},
       std::string(1 << 20, ' '),
       413,
       "body-too-large"},
      {"malformed JSON",
       "POST",
       "/api/v1/scan",
       {{"X-Velmora-Token", "TOKEN"}, {"Content-Type", json}},
       "{\"threshold\": 80",
       400,
       "bad-body"},
      {"a JSON array",
       "POST",
       "/api/v1/scan",
       {{"X-Velmora-Token", "TOKEN"}, {"Content-Type", json}},
       "[80]",
       400,
       "bad-body"},
      {"an unknown member",
       "POST",
       "/api/v1/scan",
       {{"X-Velmora-Token", "TOKEN"}, {"Content-Type", json}},
       "{\"treshold\": 80}",
       400,
       "bad-body"},
      {"a threshold out of range",
       "POST",
       "/api/v1/scan",
       {{"X-Velmora-Token", "TOKEN"}, {"Content-Type", json}},
       "{\"threshold\": 300}",
       400,
       "bad-body"},
      {"a threshold twice",
       "POST",
       "/api/v1/scan",
       {{"X-Velmora-Token", "TOKEN"}, {"Content-Type", json}},
       "{\"threshold\": 80, \"threshold\": 81}",
       400,
       "bad-body"},
      {"a method the library does not offer",
       "POST",
       "/api/v1/scan",
       {{"X-Velmora-Token", "TOKEN"}, {"Content-Type", json}},
       "{\"method\": \"bicubic\"}",
       400,
       "bad-body"},
      {"a body to the close",
       "POST",
       "/api/v1/port/close",
       {{"X-Velmora-Token", "TOKEN"}, {"Content-Type", json}},
       "{\"now\": true}",
       400,
       "bad-body"},
      {"a form post",
       "POST",
       "/api/v1/scan",
       {{"X-Velmora-Token", "TOKEN"}, {"Content-Type", "text/plain"}},
       "{\"threshold\": 80}",
       415,
       "body-not-json"},
      {"a GET with a body", "GET", "/api/v1/status", {{"Content-Type", json}}, "{}", 400, "body-not-allowed"},
      {"PUT", "PUT", "/api/v1/scan", {{"X-Velmora-Token", "TOKEN"}}, "", 405, "method-not-allowed"},
      {"GET where only POST is served", "GET", "/api/v1/scan", {}, "", 405, "method-not-allowed"},
      {"an absolute target", "GET", "http://attacker.example/api/v1/status", {}, "", 404, "not-found"},
  };
}

// The search goes on behind the inserted text, so a replacement that contains the searched word is
// not expanded again. The searched word must not be empty: it would match at each position and the
// loop would not end.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

class BridgeSecurityTest : public BridgeFixture {
 protected:
  // One origin is listed, so the table can tell a foreign origin's refusal from a listed origin's
  // bad preflight.
  void SetUp() override { StartAll({}, {"--allow-origin", kAllowed}); }

  // Fills in the placeholders in header values and the port in the target; header names and the
  // body go out as they stand. The match is case-sensitive, and PORT comes last, after the token
  // and the host have been put in.
  HttpReply Send(const Refusal& refusal) {
    Headers headers;
    for (const auto& header : refusal.headers) {
      std::string value = Replace(header.second, "TOKEN", bridge_.Token());
      value = Replace(value, "HOST", "127.0.0.1:" + std::to_string(Port()));
      headers.emplace_back(header.first, Replace(value, "PORT", std::to_string(Port())));
    }
    const std::string target = Replace(refusal.target, "PORT", std::to_string(Port()));
    return SendRaw(Port(), RequestText(refusal.method, target, Port(), headers, refusal.body));
  }
};

TEST_F(BridgeSecurityTest, EachRefusedWithoutTouchingTheUnitOrTheFiles) {
  // With the port open, a close that got through would have something to change.
  ASSERT_EQ(Post("/api/v1/port/open").status, 200);
  // Both events must have arrived before the table starts. If the first status came later, it
  // would raise lastEventId during the loop and look like a request that got through.
  ASSERT_TRUE(WaitFor([&] { return Status().Member("lastEventId")->integer == 2; }, 3000))
      << "port-opened and the first status";
  // The rows share one bridge and run in turn, so each answer also shows that the bridge survived
  // the requests before it, the 1 MiB body among them.
  for (const Refusal& refusal : Refusals()) {
    SCOPED_TRACE(refusal.what);
    const HttpReply reply = Send(refusal);
    EXPECT_EQ(reply.status, refusal.status) << reply.body;
    EXPECT_EQ(Json(reply.body).Member("error")->text, refusal.code) << reply.body;
    // A refusal carries no CORS permission, not even to the listed origin when its preflight asks
    // for PUT or a strange header. The browser then keeps the answer from the page.
    EXPECT_EQ(reply.Header("access-control-allow-origin"), "");
  }
  // Checked once after all rows, since these traces add up. An id that is still 2 means that no
  // row published an event, and a lastError of "none" means that no scan was tried and failed.
  const bridge::JsonValue status = Status();
  EXPECT_TRUE(status.Member("portOpen")->boolean) << "no close got through";
  EXPECT_EQ(status.Member("lastEventId")->integer, 2) << "no scan, open or close got through";
  EXPECT_EQ(status.Member("lastError")->Member("code")->text, "none");
  EXPECT_TRUE(PictureFiles().empty());
}

TEST_F(BridgeSecurityTest, ListedOriginGetsCorsAndStillNeedsTheToken) {
  // Browsers send a preflight without the token, so the bridge has to answer it without one. The
  // private network header asks for leave to reach a local address from a page outside that
  // network.
  const HttpReply preflight = Request("OPTIONS", "/api/v1/scan", Port(),
                                      {{"Origin", kAllowed},
                                       {"Access-Control-Request-Method", "POST"},
                                       {"Access-Control-Request-Headers", "content-type, x-velmora-token"},
                                       {"Access-Control-Request-Private-Network", "true"}});
  EXPECT_EQ(preflight.status, 204);
  EXPECT_EQ(preflight.Header("access-control-allow-origin"), kAllowed);
  // Asked for in lower case, answered in mixed case: header names are compared without regard to
  // case.
  EXPECT_NE(preflight.Header("access-control-allow-headers").find("X-Velmora-Token"), std::string::npos);
  EXPECT_EQ(preflight.Header("access-control-allow-private-network"), "true");

  const HttpReply status = Request("GET", "/api/v1/status", Port(), {{"Origin", kAllowed}});
  EXPECT_EQ(status.status, 200);
  EXPECT_EQ(status.Header("access-control-allow-origin"), kAllowed);
  // The answer differs by origin, so a cache must not hand one origin's copy to another.
  EXPECT_EQ(status.Header("vary"), "Origin");

  // The same request without and with the token: being listed lets a page read the answers but
  // does not replace the token.
  EXPECT_EQ(Request("POST", "/api/v1/port/open", Port(), {{"Origin", kAllowed}}).status, 401);
  const HttpReply open = Request("POST", "/api/v1/port/open", Port(), WithToken({{"Origin", kAllowed}}));
  EXPECT_EQ(open.status, 200);
  EXPECT_EQ(open.Header("access-control-allow-origin"), kAllowed);
}

TEST_F(BridgeSecurityTest, EveryAnswerKeepsOtherPagesOut) {
  // The start page, an API answer and an unknown path: the headers must be set on errors as well
  // as on successes.
  for (const char* path : {"/", "/api/v1/status", "/api/v1/nothing"}) {
    const HttpReply reply = Get(path);
    // Together these keep a browser from guessing another content type, storing the answer,
    // loading it into another site's page or showing it in a frame.
    EXPECT_EQ(reply.Header("x-content-type-options"), "nosniff") << path;
    EXPECT_EQ(reply.Header("cache-control"), "no-store") << path;
    EXPECT_EQ(reply.Header("cross-origin-resource-policy"), "same-origin") << path;
    EXPECT_EQ(reply.Header("x-frame-options"), "DENY") << path;
  }
}

}  // namespace
}  // namespace bridge_test
