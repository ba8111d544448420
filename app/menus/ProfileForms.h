#pragma once
// The checks of the profile forms' three fields before anything is stored: a name is trimmed of
// blanks and control characters; nothing is cut or altered behind the learner's back, so a field
// that does not pass is refused with a reason the learner can act on, and nothing is stored.

#include <string>
#include <string_view>

namespace mirvella::menus {

inline constexpr int kNameChars = 15;
inline constexpr int kLoginChars = 50;
inline constexpr int kPasswordChars = 15;

// The fields take more than any limit allows, so that an entry that is too long shows whole and
// is refused at save with its limit named, rather than cut where the learner cannot see it (a
// pasted password cut to its first 15 characters would lock the account on every other device).
// An entry the field itself had to cut is longer than every limit and so is refused as well.
inline constexpr int kFormFieldCapacity = 100; // code points
static_assert(kFormFieldCapacity > kLoginChars && kFormFieldCapacity > kNameChars
    && kFormFieldCapacity > kPasswordChars);

enum class FormField { None, Name, Login, Password };

// Why a field is refused; each has its own interface text (FormRefusalText).
enum class FormRefusal {
    None,
    NameChars,      // something other than letters, digits and blanks, or unreadable UTF-8
    NameLength,     // more than kNameChars letters once trimmed
    LoginLength,    // more than kLoginChars characters
    LoginAddress,   // not one "@" with word characters, "-" and "." on both sides
    PasswordLength, // more than kPasswordChars characters
    PasswordChars,  // a control character or unreadable UTF-8
};

struct FormCheck {
    FormField refused = FormField::None; // the first field that cannot be stored
    FormRefusal reason = FormRefusal::None;
    std::string name; // the values to store when none is refused
    std::string login;
    std::string password;
};

// A login is empty or an address: one "@" with text on both sides, word characters, "-" and "."
// only. Malformed UTF-8 is refused in every field. The first field that fails is named.
FormCheck CheckProfileForm(
    std::string_view name, std::string_view login, std::string_view password);

// The interface text that explains `reason` ("#" takes the limit); -1 for None.
int FormRefusalText(FormRefusal reason);
// The limit the text of `reason` names, 0 when it names none.
int FormRefusalLimit(FormRefusal reason);

} // namespace mirvella::menus
