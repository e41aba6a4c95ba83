#include "data/fb/FbApi.h"

namespace tivra::data::fbapi {

Firebird::IMaster *master()
{
    static Firebird::IMaster *m = Firebird::fb_get_master_interface();
    return m;
}

Firebird::IUtil *util()
{
    static Firebird::IUtil *u = master()->getUtilInterface();
    return u;
}

} // namespace tivra::data::fbapi
