#include "shell/gui/Application.h"

#include <QCoreApplication>

#include "CommonUtils/MessageDialogs.h"

namespace kelvara {

TApplication& TApplication::instance()
{
    static TApplication application;
    return application;
}

void TApplication::Terminate()
{
    terminated_ = true;
    QCoreApplication::exit(0);
}

std::string TApplication::Title() const
{
    return ApplicationTitle();
}

void TApplication::SetTitle(std::string title)
{
    SetApplicationTitle(std::move(title));
}

void TApplication::SetHint(std::string hint)
{
    hint_ = std::move(hint);
    if (OnHint)
        OnHint();
}

void TApplication::Reset()
{
    *this = TApplication();
    SetTitle({});
}

}  // namespace kelvara
