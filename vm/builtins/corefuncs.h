// What the value model uses of the core built-in functions.
#pragma once

// Placeholder: the core built-ins' GENERAL/DATEZERO setting replaces it.
// The empty-date rendering mode passed to EncodeDate; off.
inline bool dateZero() { return false; }
