// Credentials must never reach a log or a record file in the clear.
#pragma once

#include <string>
#include <string_view>

// Whether a JSON member of this name carries a credential (password, token,
// secret, API key and their kin; case, "_" and "-" ignored).
bool IsCredentialName(std::string_view name);

// `json` with the value of every credential member replaced by "********".
// Every other byte is kept, so text without credentials comes back
// unchanged; text that is not valid JSON is masked as far as it can be read.
std::string MaskCredentials(std::string_view json);
