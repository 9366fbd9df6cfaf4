#include "shell/gui/Application.h"

#include <QCoreApplication>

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

void TApplication::SetHint(std::string hint)
{
    hint_ = std::move(hint);
    if (OnHint)
        OnHint();
}

void TApplication::Reset()
{
    *this = TApplication();
}

}  // namespace kelvara
