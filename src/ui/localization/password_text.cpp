/*
 * Supplies the two password sentences through bilingual, so the language is picked at each call.
 */
#include "ui/localization/password_text.h"

#include "ui/localization/bilingual.h"

namespace korvell {

QString PasswordText::rule()
{
    return bilingual("Exactly 6 digits (000000 to 999999)", "必须为6位数字（000000 至 999999）");
}

QString PasswordText::notSixDigits()
{
    return bilingual("The password must be exactly 6 digits.", "密码必须是6位数字。");
}

} // namespace korvell
