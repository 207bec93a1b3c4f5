#pragma once

#include <QFrame>
#include <QList>

#include <vector>

class QAction;
class QCheckBox;

namespace bordereau {

class ProjectDocument;

/// The window's title band: the program's name, a box per printing option (kOptionFields),
/// bound to the document both ways, the choice of the document kind, and the PDF button.
class TitleBand : public QFrame {
    Q_OBJECT

public:
    /// `document`, `export_pdf` and the `kinds` (checkable, exclusive) must outlive the band.
    TitleBand(ProjectDocument& document, QAction& export_pdf, const QList<QAction*>& kinds,
              QWidget* parent = nullptr);

private:
    void show_options();

    ProjectDocument& document_;
    std::vector<QCheckBox*> option_boxes_;
};

} // namespace bordereau
