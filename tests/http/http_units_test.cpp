// URL encoding and log redaction, case by case.
#include "http_redact.h"
#include "http_url.h"

#include <gtest/gtest.h>

namespace tavro_http {
namespace {

TEST(UrlEncodingTest, ValuesKeepOrdinaryBytesAndEncodeTheRest)
{
    struct Case {
        std::string in, segment, query;
    };
    // The NUL case is built with an explicit length of 3, because constructing from the literal
    // alone would stop at the NUL and test only "a".
    for (const Case &c : std::vector<Case>{
             {"8A1F00C2", "8A1F00C2", "8A1F00C2"},
             {"1700000000123", "1700000000123", "1700000000123"},
             {"u1@meet.example.org/pc-1", "u1@meet.example.org%2Fpc-1", "u1@meet.example.org/pc-1"},
             {"a&b=c#d?e", "a%26b%3Dc%23d%3Fe", "a%26b%3Dc%23d%3Fe"},
             {"two words+", "two%20words%2B", "two%20words%2B"},
             {"100%", "100%25", "100%25"},
             {"会", "%E4%BC%9A", "%E4%BC%9A"},
             {"", "", ""},
             {"a_b-c.d~e:f", "a_b-c.d~e:f", "a_b-c.d~e:f"},
             {std::string("a\0b", 3), "a%00b", "a%00b"},
             {"line\r\nbreak", "line%0D%0Abreak", "line%0D%0Abreak"},
         }) {
        // Streaming c.in into the failure message names the failing case, since all cases share
        // one test.
        EXPECT_EQ(c.segment, encodePathSegment(c.in)) << c.in;
        EXPECT_EQ(c.query, encodeQueryValue(c.in)) << c.in;
    }
}

TEST(UrlEncodingTest, BuilderWritesOptionalKeysOnlyWithValues)
{
    UrlBuilder url("host:1");
    url.lit("/p/").seg("a b").lit("?x=").num(-3).opt("&y=", "").opt("&z=", "1&2");
    EXPECT_EQ("https://host:1/p/a%20b?x=-3&z=1%262", url.str());
}

// Query pairs and JSON members under a secret key get "***" in place of their value. The key, the
// spacing and everything after stay as they were. An empty query value stays empty. Keys that only
// contain a secret key, such as "pp" and "op2", are left alone, and so is a secret word used as a
// value.
TEST(RedactionTest, SecretValuesAreMaskedEverywhere)
{
    struct Case {
        std::string in, out;
    };
    // JSON values of any type are masked whole: a string with an escaped quote, a number, a nested
    // object whose string holds "}", and null. A string cut off before its closing quote is masked
    // and then closed. Keys written with escapes are matched as the keys they spell.
    for (const Case &c : std::vector<Case>{
             // query pairs
             {"https://h/clientApi/loginClient?username=a&password=s3%26x&clientType=pc-win",
              "https://h/clientApi/loginClient?username=a&password=***&clientType=pc-win"},
             {"https://h/c?j=a@b&r=1&p=secret&op=own", "https://h/c?j=a@b&r=1&p=***&op=***"},
             {"https://h/c?roomPassword=x&userJid=j", "https://h/c?roomPassword=***&userJid=j"},
             {"https://h/l?nickname=n&password=&clientType=pc-win",
              "https://h/l?nickname=n&password=&clientType=pc-win"},
             {"https://h/c?pp=1&op2=2", "https://h/c?pp=1&op2=2"},
             // JSON members, any shape and spacing
             {R"({"meetPassword":"1234","title":"t"})", R"({"meetPassword":"***","title":"t"})"},
             {"{\n   \"ownerPassword\" : \"5\\\"6\",\n   \"x\" : 1\n}",
              "{\n   \"ownerPassword\" : \"***\",\n   \"x\" : 1\n}"},
             {R"({"credential":12345,"url":"turn:x"})", R"({"credential":***,"url":"turn:x"})"},
             {R"({"accessToken":{"a":[1,"}"]},"b":2})", R"({"accessToken":***,"b":2})"},
             {R"({"LoginPassword":"x","op":"y","p":null})", R"({"LoginPassword":"***","op":"***","p":***})"},
             {R"({"password":"cut sh)", R"({"password":"***")"},
             {R"({"title":"password","note":"op"})", R"({"title":"password","note":"op"})"},
             // a stray quote before the secret does not hide it
             {R"({"title":"Plan "x","meetPassword":"1234"})", R"({"title":"Plan "x","meetPassword":"***"})"},
             // keys written with JSON escapes or percent escapes are the same keys
             {R"({"loginPass\u0077ord":"s3cret","x":1})", R"({"loginPass\u0077ord":"***","x":1})"},
             {R"({"\u006fp":"own","title\"x":"t"})", R"({"\u006fp":"***","title\"x":"t"})"},
             {"https://h/l?login%50assword=s3cret&u=a", "https://h/l?login%50assword=***&u=a"},
             {"https://h/c?%70=s3cret&r=1", "https://h/c?%70=***&r=1"},
             // an error page that echoes the request
             {"<p>GET /user/getModerator?r=1&j=x&p=s3cret</p>", "<p>GET /user/getModerator?r=1&j=x&p=***</p>"},
         }) {
        // Every case goes through the single entry point redactForLog, with the input itself in
        // the message on failure.
        EXPECT_EQ(c.out, redactForLog(c.in)) << c.in;
    }
}

} // namespace
} // namespace tavro_http
