#pragma once
// The broadcast's missing letter graphs, drawn off-screen by the tee block
// chart on the data store's working transaction.
#include "followup/broadcast/LetterGraphMaker.h"

namespace tivra::data { class Transaction; }

namespace tivra::app {

class TeeBlockLetterGraphs : public followup::LetterGraphMaker
{
public:
    explicit TeeBlockLetterGraphs(data::Transaction &equipment) : m_equipment(equipment) {}
    void makeLetterGraph(const followup::LetterGraphRequest &request) override;

private:
    data::Transaction &m_equipment;
};

} // namespace tivra::app
