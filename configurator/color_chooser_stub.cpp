// PLACEHOLDER until the colour chooser lands: keeps the colour and draws no
// preview.
#include "configurator/color_chooser.h"

namespace configurator {

int chooseColor(const config::ConfigRecord &, const EditorColors &, int, int current) {
  return current;
}

void drawPreview(const config::ConfigRecord &, const EditorColors &, int, int) {}

} // namespace configurator
