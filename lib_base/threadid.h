// The operating system's numeric id of the calling thread: the id every
// engine log line names and the thread registry records.
#pragma once

unsigned vekThreadId();
