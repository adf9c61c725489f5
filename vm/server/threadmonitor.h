// Placeholder: the job subsystem's _GetUsers and _GetProcesses (with the
// load-balancing slave servers) replace these walks of the thread registry.
//
// Both answer 0 at once while the registry is missing or clearing; a thread
// whose registry slot is busy at that moment is passed over.
#pragma once

class TMemoryStream;

// Every live thread with monitoring enabled writes its monitor record to
// `out`; returns how many did. The slave servers are not asked here.
int _GetUsers(bool withSlaves, TMemoryStream* out, bool flag);
// One process record per live thread without monitoring: id (Uint), kind
// name, user name, computer name, class name, comment (strings), memory in
// bytes (Int64). Returns the number of records.
int _GetProcesses(TMemoryStream* out);
