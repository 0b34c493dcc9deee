/*
 * Builds the hello and the request URL of the CDDB page, and recognises a CDDB reply delivered
 * with HTTP status 500; the functions share no state.
 */
#include "app/cddb/CddbRequest.h"

#include "app/catalogue/WireText.h"

namespace qm::cddb {
namespace {

constexpr char kFixedUser[] = "quavermill";
constexpr char kFixedHost[] = "ripper";
constexpr char kClient[] = "Quavermill+4.0";

// An empty part gets the fixed value, and any other part is URL-encoded, so "a+b&c" becomes
// "a%2Bb%26c" and cannot split the hello's fields.
std::string FieldOr(std::string_view part, const char* fixed) {
  return part.empty() ? fixed : catalogue::encoder_url(part);
}

}  // namespace

std::string CddbHello(std::string_view utilisateur) {
  const size_t at = utilisateur.rfind('@');
  const std::string_view user = utilisateur.substr(0, at);
  // With no "@", at is npos, so the whole address is the user and the domain is empty: "ann" gives
  // "ann+ripper+..." with the fixed host.
  const std::string_view domain =
      at == std::string_view::npos ? std::string_view() : utilisateur.substr(at + 1);
  return FieldOr(user, kFixedUser) + "+" + FieldOr(domain, kFixedHost) + "+" + kClient;
}

std::string CddbUrl(const std::string& base, const std::string& command,
                    const std::string& hello) {
  return base + "/~cddb/cddb.cgi?cmd=" + command + "&hello=" + hello + "&proto=6";
}

bool IsCddbReplySentAsServerError(long status, std::string_view body) {
  const auto digit = [&](size_t i) { return i < body.size() && body[i] >= '0' && body[i] <= '9'; };
  if (status != 500 || !digit(0) || !digit(1) || !digit(2)) return false;
  return body.size() == 3 || body[3] == ' ' || body[3] == '\r' || body[3] == '\n';
}

}  // namespace qm::cddb
