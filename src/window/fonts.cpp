/*
 * Offers both font files to Qt and reports whether at least one was loaded.
 */
#include "window/fonts.h"

#include <QFontDatabase>
#include <QString>

namespace rechtecke {

bool RegisterTahoma() {
  bool found = false;
  for (const char* file :
       {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"}) {
    // The call stands left of ||, or a first success would skip the second file.
    found = QFontDatabase::addApplicationFont(QString::fromLatin1(file)) >= 0 || found;
  }
  return found;
}

}  // namespace rechtecke
