/*
 * Fills the user's name and location with placeholders and tells whether either is still in place.
 */
#include "chart/DefaultFormDataKVR.h"

#include "chart/ZoneRules.h"
#include "CommonUtils/persistence/ClassRegistry.h"

namespace kelvara {

KELVARA_DEFINE_CLASS(TDefaultFormDataKVR, [](auto& c) {
    c.Property("Name", &TDefaultFormDataKVR::Name).Property("Location", &TDefaultFormDataKVR::Location);
})

TDefaultFormDataKVR::TDefaultFormDataKVR()
{
    Name = "Me";
    Location = TZoneRules::localeCountryGuess();
    SetDefaultPropValue("Name", Name);
    SetDefaultPropValue("Location", Location);
}

bool TDefaultFormDataKVR::needsUserInformation() const
{
    // An empty location counts as given; testing for it first also keeps back() off an empty
    // string, where it is undefined.
    return Name == "Me" || (!Location.empty() && Location.back() == '?');
}

void InitializeDefaultFormDataKVRUnit()
{
    RegisterClasses<TDefaultFormDataKVR>();
}

}  // namespace kelvara
