/*
 * Builds a named, owned dialog component; the name keys its translation.
 */
#include "shell/gui/FileDialogComponent.h"

namespace kelvara {

TFileDialogComponent::TFileDialogComponent(QObject* owner, const char* name) : QObject(owner)
{
    setObjectName(name);
}

}  // namespace kelvara
