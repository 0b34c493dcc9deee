// The send's progress bar: each track takes an equal span of it, the writing of its tags
// a small first part and the bytes of its upload the rest; a span is full only once the
// server has answered for the track, since bytes handed to the network are not yet
// stored. One last span is the cover and the album made available.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qm::workflow {

class SendProgress {
 public:
  static constexpr int kParPiste = 1000;    // the bar's units for one track
  static constexpr int kEtiquettes = 20;    // of which the tags

  explicit SendProgress(size_t pistes) : pistes_(pistes) {}

  // Bars hold an int: a count of tracks beyond this keeps to the same scale by clamping.
  int Maximum() const;
  // Track `row` (from 1; Pistes() + 1 is the cover) before anything is done for it.
  static int Debut(int row);
  // Its tags are written, its upload starts.
  static int Etiquetee(int row);
  // `sent` bytes of `total` are out (total 0: nothing known yet).
  static int Pendant(int row, uint64_t sent, uint64_t total);
  // The server has answered for it (or it was skipped).
  static int Terminee(int row) { return Debut(row + 1); }

  // The bar's label: "Piste 2/3 : 1,2 Mo sur 4,0 Mo", "Jaquette : 40 Ko sur 41 Ko".
  std::u16string Texte(int row, uint64_t sent, uint64_t total) const;
  // While its tags are written: "Piste 2/3 : étiquettes"; then, before any byte is
  // out (a server that cannot be reached yet): "Piste 2/3 : envoi".
  std::u16string TexteEtiquettes(int row) const;
  std::u16string TexteEnvoi(int row) const;

 private:
  std::u16string Libelle(int row) const;

  size_t pistes_;
};

// A byte count as the operator reads it: "812 o", "40 Ko", "1,2 Mo" (units of 1024).
std::u16string TailleLisible(uint64_t bytes);

}  // namespace qm::workflow
