// The window's pictures, drawn at run time so that they stay sharp at any scale and
// need no image files: the CD beside the drive list, the banner, the drive icon when
// the desktop's theme has none, and the glyphs of the three step buttons.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace qm::window {

QPixmap ImageCd(int size);
QPixmap Banniere(int width, int height);
// The theme's "drive-optical" icon, or a drawn one.
QIcon IconeLecteur();
// The step number in a round badge (1 scan, 2 rip, 3 send).
QIcon GlypheEtape(int step);

}  // namespace qm::window
