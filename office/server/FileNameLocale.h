#pragma once

namespace office::server {

// LibreOffice turns file URLs into paths by the character set of the locale it is given. Without
// a UTF-8 one (a cron job, a container with no LANG, a GB18030 desktop) a document copy whose
// name is outside ASCII cannot be opened at all, while the program always names the copy in
// UTF-8. This keeps the language of the environment and makes its character set UTF-8: the
// same language in UTF-8 where the system has it, C.UTF-8 otherwise.
void useUtf8FileNames();

} // namespace office::server
