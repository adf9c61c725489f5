// The process-wide TLS option record.
#pragma once

// Placeholder: the TLS layer's option record replaces this; there are no option texts yet.
// Frees the texts of the process-wide TLS option record.
void cleanSSLOptions();
