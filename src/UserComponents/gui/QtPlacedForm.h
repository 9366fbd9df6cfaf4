// TPlacedForm over a Qt top-level widget. Bounds are the frame's position (QWidget::pos) and the
// client area's size (QWidget::size): the pair that move() and resize() take, so restoring what
// was saved puts the window exactly where it was instead of shifting it by its frame every time.
#pragma once

#include <QWidget>

#include "UserComponents/FormInfo.h"

namespace kelvara {

class TQtPlacedForm : public TPlacedForm {
public:
    explicit TQtPlacedForm(QWidget& widget) : widget_(widget) {}

    std::string ClassName() const override;
    std::string Name() const override;
    TWindowState WindowState() const override;
    bool RestoresMaximized() const override;
    void SetWindowState(TWindowState state) override;
    TFormBounds Bounds() const override;
    void SetBounds(const TFormBounds& bounds) override;
    TPosition Position() const override { return position_; }
    void SetPosition(TPosition position) override;
    TFormBounds Screen() const override;

private:
    void CenterOnScreen();

    QWidget& widget_;
    TPosition position_ = poDesigned;
};

}  // namespace kelvara
