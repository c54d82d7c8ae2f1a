// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's field selector: the shared one in its two-page form.
#include "shared/field_selector.h"

#include "screens.h"

namespace editor {

void selectEditorField(plat::Machine& m, EditorState& s) {
  const shared::FieldSelectorRules rules = shared::editorFieldSelectorRules(m);
  if (shared::runFieldSelector(m, rules, "", s.fieldNumber, s.fieldCount) ==
      shared::FieldSelectorExit::Escaped) {
    s.fieldNumber = 0;
  }
}

}  // namespace editor
