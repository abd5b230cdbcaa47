#pragma once

#include <QString>

#include "ui/WeakDelegate.h"

// Receiver of the plate keyboards' keys (the input sheet). Optional: the default does nothing.
class PlateNumberViewDelegate : public WeakDelegate
{
public:
    virtual ~PlateNumberViewDelegate() = default;

    // A key was tapped: its text and the keyboard's field tag.
    virtual void didTapButton(const QString& text, int tag)
    {
        Q_UNUSED(text);
        Q_UNUSED(tag);
    }
};
