/*
 * Keeps integer tags in a dynamic property on each widget, and finds a tag by walking the widget
 * tree depth-first.
 */
#include "platform/ViewTag.h"

#include <QVariant>
#include <QWidget>

namespace platform {

namespace {
constexpr const char* kTagProperty = "platformTag";
}

void setTag(QWidget* view, int tag)
{
    if (view)
        view->setProperty(kTagProperty, tag);
}

int tag(const QWidget* view)
{
    // A missing property converts to 0, so searching for tag 0 matches the first untagged widget,
    // usually the root itself.
    return view ? view->property(kTagProperty).toInt() : 0;
}

QWidget* viewWithTag(QWidget* root, int value)
{
    if (!root)
        return nullptr;
    if (tag(root) == value)
        return root;
    for (QObject* child : root->children()) {
        if (auto* widget = qobject_cast<QWidget*>(child)) {
            if (QWidget* found = viewWithTag(widget, value))
                return found;
        }
    }
    return nullptr;
}

} // namespace platform
