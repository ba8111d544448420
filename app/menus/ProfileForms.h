#pragma once
// The checks of the profile forms' three fields before anything is stored: a name is trimmed of
// blanks and control characters and cut to its length; a login or a password is never altered
// behind the learner's back, so one that does not pass is refused and names its field.

#include <string>
#include <string_view>

namespace mirvella::menus {

inline constexpr int kNameChars = 15;
inline constexpr int kLoginChars = 50;
inline constexpr int kPasswordChars = 15;

enum class FormField { None, Name, Login, Password };

struct FormCheck {
    FormField refused = FormField::None; // the first field that cannot be stored
    std::string name;                    // the values to store when none is refused
    std::string login;
    std::string password;
};

// A login is empty or an address: one "@" with text on both sides, word characters, "-" and "."
// only. Malformed UTF-8 is refused in every field.
FormCheck CheckProfileForm(
    std::string_view name, std::string_view login, std::string_view password);

} // namespace mirvella::menus
