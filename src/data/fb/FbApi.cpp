#include "data/fb/FbApi.h"

#include <clocale>
#include <cstring>
#include <langinfo.h>

namespace tivra::data::fbapi {

namespace {

// The engine turns the UTF-8 file names it is sent into the character set
// of the process's locale (iconv, with the codeset of LC_CTYPE). Without a
// UTF-8 locale (LANG unset, "C", "POSIX") no path beyond ASCII would open,
// although the file system holds such names in UTF-8, as Qt writes them:
// character types switch to the UTF-8 form of "C" before the engine starts.
void giveTheEngineUtf8CharacterTypes()
{
    const char *codeset = nl_langinfo(CODESET);
    if (!codeset || std::strcmp(codeset, "UTF-8") != 0)
        std::setlocale(LC_CTYPE, "C.UTF-8");
}

} // namespace

Firebird::IMaster *master()
{
    static Firebird::IMaster *m = [] {
        giveTheEngineUtf8CharacterTypes();
        return Firebird::fb_get_master_interface();
    }();
    return m;
}

Firebird::IUtil *util()
{
    static Firebird::IUtil *u = master()->getUtilInterface();
    return u;
}

} // namespace tivra::data::fbapi
