#include "orvanels/secret_mask.h"

#include <gtest/gtest.h>

TEST(SecretMask, CredentialNames) {
  for (const char* name : {"password", "Password", "userPassword", "passwd", "pwd", "PASS", "secret", "clientSecret",
                           "token", "accessToken", "refresh_token", "api-key", "apiKey", "credentials",
                           "Authorization", "private_key", "passphrase", "senha"})
    EXPECT_TRUE(IsCredentialName(name)) << name;
  for (const char* name : {"user", "semanticTokens", "tokenType", "bypass", "passwordHint2", "key", "method", "uri"})
    EXPECT_FALSE(IsCredentialName(name)) << name;
}

TEST(SecretMask, MasksValuesAndKeepsEverythingElse) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {R"({"a":1,"b":"x"})", R"({"a":1,"b":"x"})"},
      {R"({"password":"p\"w"})", R"({"password":"********"})"},
      {R"({ "user" : "u", "password" : "p" , "n":2 })", R"({ "user" : "u", "password" : "********" , "n":2 })"},
      {R"({"token":12345,"x":[1]})", R"({"token":"********","x":[1]})"},
      {R"({"credentials":{"user":"u","pin":"1"},"y":0})", R"({"credentials":"********","y":0})"},
      {R"([{"secret":null},{"secret":true}])", R"([{"secret":"********"},{"secret":"********"}])"},
      {R"({"name":"password","value":"password"})", R"({"name":"password","value":"password"})"},
      {R"({"params":{"settings":{"apiKey":"k]}"}}})", R"({"params":{"settings":{"apiKey":"********"}}})"},
      {R"({"password":"unterminated)", R"({"password":"********")"},
      {R"({"password":)", R"({"password":)"},
      {"", ""},
      // Names are compared as the JSON text means them, escapes undone.
      {R"({"pass\u0077ord":"p"})", R"({"pass\u0077ord":"********"})"},
      {R"({"\u0050WD":1,"api\u002Dkey":"k"})", R"({"\u0050WD":"********","api\u002Dkey":"********"})"},
      {R"({"\ud83d\ude00token":"t"})", R"({"\ud83d\ude00token":"********"})"},
      {R"({"to\"ken":"x","x\\":"token"})", R"({"to\"ken":"x","x\\":"token"})"},
      {R"({"pass\u00":"x"})", R"({"pass\u00":"x"})"},
  };
  for (const Case& c : cases) EXPECT_EQ(MaskCredentials(c.in), c.out) << c.in;
}
