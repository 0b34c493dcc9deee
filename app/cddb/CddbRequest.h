// The request URLs of the CDDB page and the hello that introduces the client.
#pragma once

#include <string>
#include <string_view>

namespace qm::cddb {

// The hello for `utilisateur`, an e-mail address "user@domain": "user+domain+Quavermill+4.0",
// the two parts split at the last "@" and URL-encoded, so that a "+" of the address
// does not read as a field separator. A part that is missing or empty keeps its value
// from the fixed hello "quavermill+ripper+Quavermill+4.0", which an empty `utilisateur`
// therefore gives whole.
std::string CddbHello(std::string_view utilisateur);

// base + "/~cddb/cddb.cgi?cmd=" + command + "&hello=" + hello + "&proto=6".
std::string CddbUrl(const std::string& base, const std::string& command, const std::string& hello);

// True for a reply with HTTP status 500 whose body is a CDDB reply (three digits, then
// a blank, a line break or nothing): a service that sends its refusals (an unregistered
// hello) as server errors. Such a reply is read as the CDDB reply it holds; any other
// error is a failed attempt.
bool IsCddbReplySentAsServerError(long status, std::string_view body);

}  // namespace qm::cddb
