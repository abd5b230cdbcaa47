#pragma once

class QWidget;

namespace platform {

// Integer tags on views, as the screens use them to find their controls. Untagged views have tag 0.
void setTag(QWidget* view, int tag);
int tag(const QWidget* view);
// The view itself when it carries the tag, else the first match depth-first among its descendants
// (in child order); null when none does.
QWidget* viewWithTag(QWidget* root, int tag);

} // namespace platform
