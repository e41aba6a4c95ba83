/*
 * Registers the factory that makes the letter template editor on the store's connection.
 */
#include "app/letters/LetterEditBinding.h"

#include "app/main/TMain.h"
#include "data/store/LocalStore.h"
#include "followup/letters/TfrmLetterEdit.h"

namespace tivra::app {

void installLetterEdit(TMain &window, data::TdmLocalStore &store)
{
    // store is captured by reference and must outlive the window. The read-only check runs each
    // time an editor is made.
    window.setLetterEditFactory([&store](QWidget *owner) -> QWidget * {
        // The read-only role sees the letters but cannot store them.
        const bool readOnly = store.readOnlyMode()
                              || store.currentRole().compare(data::TdmLocalStore::readOnlyRole(), Qt::CaseInsensitive) == 0;
        return new followup::TfrmLetterEdit(store.IB_Connection1, readOnly, owner);
    });
}

} // namespace tivra::app
