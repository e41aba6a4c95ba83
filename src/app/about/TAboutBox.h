#pragma once
// "About TivraManager": the program's name and version, the club's report
// logo when installed, the maker's and the components' logos as links and
// the link to the maker's software-update page. The update link shows in the
// hover colour under the pointer and in the visited colour once any link of
// the box was followed; every opening starts in the normal colour again.
#include "app/links/InstallationLinks.h"

#include <QColor>
#include <QDialog>
#include <QUrl>
#include <functional>

class QLabel;
class QFrame;
class QPushButton;

namespace tivra::app {

class TAboutBox : public QDialog
{
    Q_OBJECT
public:
    using UrlOpener = std::function<bool(const QUrl &)>;

    // opener nullptr: the desktop's handler.
    explicit TAboutBox(QWidget *parent = nullptr, UrlOpener opener = {});

    QColor normalColour() const { return m_normal; }
    QColor hoverColour() const { return m_hover; }
    QColor visitedColour() const { return m_visited; }
    QColor currentColour() const { return m_current; }
    // The colour the update link is painted in now.
    QColor linkColour() const;

    // The clicks of the box.
    void InternetLinkLabelClick();
    void Image4Click();
    void Image5Click();
    void Image6Click();

    QFrame *MainPanel = nullptr;
    QLabel *Image1 = nullptr, *Image2 = nullptr, *Image4 = nullptr, *Image5 = nullptr, *Image6 = nullptr;
    QLabel *StaticText2 = nullptr, *Version = nullptr, *VersionNumber = nullptr, *Ownership = nullptr;
    QLabel *StaticText1 = nullptr, *InternetLinkLabel = nullptr, *Label6 = nullptr, *Label1 = nullptr;
    QPushButton *OKButton = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void paintLink(const QColor &colour);
    void open(const QString &address);

    InstallationLinks m_links;
    UrlOpener m_opener;
    QColor m_normal, m_hover, m_visited, m_current;
};

} // namespace tivra::app
