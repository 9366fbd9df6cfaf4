#include "UserComponents/gui/QtPlacedForm.h"

#include <QGuiApplication>
#include <QScreen>

namespace kelvara {

namespace {

TFormBounds FromRect(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }

}  // namespace

// The form's own class name, as a message shows it: "TForm1", not the C++ namespace with it.
std::string TQtPlacedForm::ClassName() const
{
    const std::string name = widget_.metaObject()->className();
    const auto colons = name.rfind("::");
    return colons == std::string::npos ? name : name.substr(colons + 2);
}

std::string TQtPlacedForm::Name() const { return widget_.objectName().toStdString(); }

TWindowState TQtPlacedForm::WindowState() const
{
    const Qt::WindowStates s = widget_.windowState();
    return s.testFlag(Qt::WindowMinimized) ? wsMinimized : s.testFlag(Qt::WindowMaximized) ? wsMaximized : wsNormal;
}

bool TQtPlacedForm::RestoresMaximized() const { return widget_.windowState().testFlag(Qt::WindowMaximized); }

void TQtPlacedForm::SetWindowState(TWindowState state)
{
    Qt::WindowStates s = widget_.windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen);
    if (state == wsMaximized) s |= Qt::WindowMaximized;
    if (state == wsMinimized) s |= Qt::WindowMinimized;
    widget_.setWindowState(s);
}

TFormBounds TQtPlacedForm::Bounds() const
{
    if (widget_.windowState() == Qt::WindowNoState) return {widget_.x(), widget_.y(), widget_.width(), widget_.height()};
    // Maximised or minimised: the normal state's client rectangle, moved by the frame's offset.
    const QRect normal = widget_.normalGeometry();
    const QPoint frameOffset = widget_.geometry().topLeft() - widget_.pos();
    return {normal.x() - frameOffset.x(), normal.y() - frameOffset.y(), normal.width(), normal.height()};
}

void TQtPlacedForm::SetBounds(const TFormBounds& b)
{
    widget_.move(b.Left, b.Top);
    widget_.resize(b.Width, b.Height);
    // A centred form is centred with the size it now has, as the form would be when shown.
    if (position_ == poScreenCenter) CenterOnScreen();
}

void TQtPlacedForm::SetPosition(TPosition position)
{
    position_ = position;
    // Centring is ours to do; the other policies leave the place to the window manager.
    if (position == poScreenCenter) CenterOnScreen();
}

void TQtPlacedForm::CenterOnScreen()
{
    const QRect screen = widget_.screen() ? widget_.screen()->availableGeometry() : QRect();
    widget_.move(screen.center() - QPoint(widget_.frameGeometry().width() / 2, widget_.frameGeometry().height() / 2));
}

TFormBounds TQtPlacedForm::Screen() const
{
    const QScreen* screen = widget_.screen() ? widget_.screen() : QGuiApplication::primaryScreen();
    return screen ? FromRect(screen->virtualGeometry()) : TFormBounds{};
}

}  // namespace kelvara
