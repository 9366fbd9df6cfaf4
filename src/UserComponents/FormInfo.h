// TFormInfo: remembers per user whether a form was maximised and where and how large it was, in
// "FormInfos.xml" of the per-user file-registry folder (company/application/), one entry per form.
// It works on the form through TPlacedForm, so the placement logic needs no window toolkit; the
// Qt adapter (gui/QtPlacedForm.h) saves and restores the same pair, frame position and client
// size, so a window does not creep by its frame on every start.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "CommonUtils/persistence/SerializableObject.h"
#include "CommonUtils/text/StringList.h"

namespace kelvara {

enum TWindowState : std::uint8_t { wsNormal, wsMinimized, wsMaximized };
// How a form is placed when no stored placement applies.
enum TPosition : std::uint8_t { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter };

struct TFormBounds {
    std::int32_t Left = 0, Top = 0, Width = 0, Height = 0;
    bool operator==(const TFormBounds&) const = default;
};

// The form whose placement is kept, as placement needs it.
class TPlacedForm {
public:
    virtual ~TPlacedForm() = default;
    virtual std::string ClassName() const = 0;
    virtual std::string Name() const = 0;
    virtual TWindowState WindowState() const = 0;
    // For a minimised form: whether restoring it brings it back maximised.
    virtual bool RestoresMaximized() const = 0;
    virtual void SetWindowState(TWindowState state) = 0;
    // Frame position and client size of the form in its normal state.
    virtual TFormBounds Bounds() const = 0;
    virtual void SetBounds(const TFormBounds& bounds) = 0;
    virtual TPosition Position() const = 0;
    virtual void SetPosition(TPosition position) = 0;
    // The desktop the form may be placed on.
    virtual TFormBounds Screen() const = 0;
};

class TFormInfoData : public TSerializableObject {
    KELVARA_CLASS(TFormInfoData, TSerializableObject)

public:
    std::int32_t GetDefaultVersion() const override { return 3; }

    bool WindowsState = false;  // the form was in its normal state when saved
    std::int32_t Height = 0;
    std::int32_t Width = 0;
    std::int32_t Top = 0;
    std::int32_t Left = 0;

protected:
    TFormInfoData() = default;
};

class TFormInfos : public TSerializableObject {
    KELVARA_CLASS(TFormInfos, TSerializableObject)

public:
    std::int32_t GetDefaultVersion() const override { return 3; }
    // Lower-cased form names, each with its TFormInfoData.
    std::unique_ptr<TStringList> Forms;

protected:
    TFormInfos() = default;
};

class TFormInfo;
using TGetFormInfoAppNameProc = std::string (*)(const TFormInfo& formInfo);
// The application name a placement is stored under; the default is the running program's file
// name without folder and extension.
extern TGetFormInfoAppNameProc GetFormInfoAppNameProc;
std::string DefaultFormInfoAppName(const TFormInfo& formInfo);

class TFormInfo {
public:
    explicit TFormInfo(TPlacedForm& owner);

    std::string ComponentName = "FormInfo1";  // the component's own name in its form
    std::string Company = "Quorvane";
    std::string FormName;  // default: the owner's name
    std::string AppName;   // default: GetFormInfoAppNameProc
    bool AutoLoad = true;
    bool recordSize = true;
    bool recordPosition = true;
    TPosition DefaultPositionSizeAndPos = poDefault;
    TPosition DefaultPositionNotSizeAndPos = poDefaultSizeOnly;
    TPosition DefaultPositionSizeAndNotPos = poDefaultPosOnly;

    TPlacedForm& Owner() const { return owner_; }
    // The owner's creation is complete: loads when AutoLoad is on.
    void Loaded();
    void defaultValues();
    // Neither raises: a failure is logged and shown 3 seconds later.
    void Load();
    void Save();
    // The placement file as an object: old ".dat" file taken over, a damaged file moved aside.
    std::unique_ptr<TFormInfos> OpenFormInfos();
    // Company/AppName/"FormInfos.xml" in the per-user file-registry folder.
    std::string FileName() const;

private:
    TFormInfoData& TakeOverEntry(TFormInfos& infos);
    void Apply(const TFormInfoData& data);

    TPlacedForm& owner_;
};

// Unit initialisation: registers TFormInfoData (and its list) with the class registry.
void InitializeFormInfoUnit();

}  // namespace kelvara
