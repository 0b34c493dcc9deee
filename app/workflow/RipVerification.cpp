#include "app/workflow/RipVerification.h"

#include <cstdio>
#include <fstream>
#include <system_error>

#include "app/catalogue/ProxySettings.h"
#include "common/IniFile.h"
#include "common/TextCodec.h"

namespace qm::workflow {
namespace {

using accuraterip::Accord;
using accuraterip::Verdict;

std::u16string Ascii(const std::string& text) { return std::u16string(text.begin(), text.end()); }

std::string Hex(uint32_t value) {
  char text[9];
  std::snprintf(text, sizeof text, "%08x", value);
  return text;
}

std::vector<Verdict> Verdicts(const VerificationDemandee& demande, const ReponseBase& reponse) {
  std::vector<Verdict> verdicts;
  for (size_t i = 0; i < demande.sommes.size(); ++i) {
    if (reponse.etat == EtatBase::kTrouvee || reponse.etat == EtatBase::kAbsente) {
      verdicts.push_back(
          accuraterip::VerdictPiste(i, demande.sommes[i], demande.disc, reponse.pressages));
    } else {
      verdicts.emplace_back();
    }
  }
  return verdicts;
}

std::u16string Resume(const std::vector<Verdict>& verdicts, EtatBase etat) {
  switch (etat) {
    case EtatBase::kAbsente:
      return u"AccurateRip : disque absent de la base";
    case EtatBase::kIllisible:
      return u"AccurateRip : réponse de la base illisible, rip non vérifié";
    case EtatBase::kInjoignable:
      return u"AccurateRip : base injoignable, rip non vérifié";
    case EtatBase::kAnnulee:
      return u"AccurateRip : vérification annulée";
    case EtatBase::kTrouvee:
      break;
  }
  size_t exact = 0;
  for (const Verdict& v : verdicts) exact += v.accord == Accord::kExacte;
  return u"AccurateRip : " + Ascii(std::to_string(exact)) + u" piste(s) exacte(s) sur " +
         Ascii(std::to_string(verdicts.size()));
}

// One line per track: file, size, checksums, verdict, and the damaged ranges if any.
void EcrireRapport(const WorkflowContext& ctx, const VerificationDemandee& demande,
                   const std::vector<std::u16string>& verdicts) {
  const RipperState& s = ctx.state;
  std::string report = "Rapport de rip\n";
  for (size_t i = 0; i < demande.sommes.size(); ++i) {
    const std::string file = i < s.album_en_cours.liste_fichier_pistes.size()
                                 ? text::EncodeUtf8(s.album_en_cours.liste_fichier_pistes[i])
                                 : std::string();
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    report += "Piste " + std::to_string(i + 1) + " : " + file + " (" +
              (error ? std::string("absent") : std::to_string(size) + " octets") + ")";
    const auto& sums = demande.sommes[i];
    report += sums ? " - AccurateRip v1 " + Hex(sums->v1) + " v2 " + Hex(sums->v2)
                   : std::string(" - AccurateRip non calculé");
    report += " - " + text::EncodeUtf8(verdicts[i]) + "\n";
    for (const PisteEndommagee& piste : s.pistes_endommagees) {
      if (piste.numero == static_cast<int>(i + 1)) {
        report += "  passages illisibles remplacés par du silence : " +
                  text::EncodeUtf8(PlagesEnTemps(piste.plages)) + "\n";
      }
    }
  }
  std::ofstream out(s.chem_temporaire / text::EncodeUtf8(kReportFileName),
                    std::ios::binary | std::ios::trunc);
  out << report;
}

}  // namespace

std::optional<VerificationDemandee> PreparerVerification(const RipperState& state, int drive) {
  if (drive < 0) return std::nullopt;
  const auto disc = platform::IdentifiantAccurateRip(static_cast<uint32_t>(drive));
  if (!disc) return std::nullopt;
  VerificationDemandee demande;
  demande.disc = *disc;
  demande.config_ini = state.ConfigIni();
  const std::string base = IniFile::Load(demande.config_ini)
                               .ReadString("Param", "serveur_accuraterip", accuraterip::kDefaultServer);
  demande.adresse = accuraterip::AdresseEntree(base, *disc);
  for (size_t i = 0; i < state.album_en_cours.liste_fichier_pistes.size() && i < disc->audio_tracks;
       ++i) {
    demande.sommes.push_back(
        platform::ChecksumsPiste(static_cast<uint32_t>(drive), static_cast<uint32_t>(i)));
  }
  return demande;
}

ReponseBase InterrogerBase(const VerificationDemandee& demande,
                           const catalogue::CancelSignal& cancel) {
  catalogue::HttpRequest request;
  request.url = demande.adresse;
  request.proxy = catalogue::ProxyForUrl(demande.config_ini, demande.adresse);
  request.max_reply_bytes = accuraterip::kMaxEntryBytes;
  const catalogue::HttpReply reply = catalogue::PerformRequest(request, cancel);
  if (reply.outcome == catalogue::HttpOutcome::kCancelled) return {EtatBase::kAnnulee, {}};
  if (reply.status == 404) return {EtatBase::kAbsente, {}};
  if (reply.outcome != catalogue::HttpOutcome::kAnswered || reply.status != 200) {
    return {EtatBase::kInjoignable, {}};
  }
  auto pressages = accuraterip::LirePressages(reply.body);
  if (!pressages) return {EtatBase::kIllisible, {}};
  return {EtatBase::kTrouvee, std::move(pressages)};
}

void AnnoncerVerification(const WorkflowContext& ctx, const VerificationDemandee& demande) {
  ctx.view.ajouter_log(u"AccurateRip : demande " + text::DecodeUtf8(demande.adresse));
  EcrireRapport(ctx, demande,
                std::vector<std::u16string>(demande.sommes.size(), u"vérification en cours"));
}

void AfficherVerification(const WorkflowContext& ctx, const VerificationDemandee& demande,
                          const ReponseBase& reponse) {
  const std::vector<Verdict> verdicts = Verdicts(demande, reponse);
  const std::u16string resume = Resume(verdicts, reponse.etat);
  std::vector<std::u16string> texts;
  if (reponse.etat != EtatBase::kTrouvee) ctx.view.ajouter_log(resume);
  for (size_t i = 0; i < verdicts.size(); ++i) {
    texts.push_back(reponse.etat == EtatBase::kTrouvee || reponse.etat == EtatBase::kAbsente
                        ? verdicts[i].Texte()
                        : resume.substr(std::u16string_view(u"AccurateRip : ").size()));
    if (reponse.etat == EtatBase::kTrouvee) {
      ctx.view.ajouter_log(u"AccurateRip : piste " + Ascii(std::to_string(i + 1)) + u" : " +
                           texts.back());
    }
    ctx.view.SetVerdictPiste(static_cast<int>(i + 1), texts.back());
  }
  ctx.view.SetStatusText(resume);
  EcrireRapport(ctx, demande, texts);
}

}  // namespace qm::workflow
