/*
 * Copies the field's text to the label on each update, or the placeholder at 0.45 alpha while the
 * field is empty.
 */
#include "scenes/input_field_view.h"

#include "engine/ui/input_field.h"
#include "engine/ui/text.h"

namespace coil {

void InputFieldView::Update() {
  if (!field || !label) return;
  bool empty = field->text.empty();
  label->text = empty ? placeholder : field->text;
  label->color.a = empty ? 0.45f : 1.0f;
}

}  // namespace coil
