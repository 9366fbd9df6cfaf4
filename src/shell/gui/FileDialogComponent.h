// A file dialog of a form as a component: what the form's Open or Save as command asks the user
// with. Named as the language files know it ("OpenDialog"), so that translating the form gives it
// the Title and Filter of the form's section.
#pragma once

#include <QObject>

#include "CommonUtils/MessageDialogs.h"

namespace kelvara {

class TFileDialogComponent : public QObject, public TFileDialogRequest {
    Q_OBJECT

public:
    TFileDialogComponent(QObject* owner, const char* name);

    TFileDialogRequest& request() { return *this; }
    const TFileDialogRequest& request() const { return *this; }
};

}  // namespace kelvara
