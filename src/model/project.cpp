#include "model/project.h"

namespace bordereau {

Project startup_project() {
    Project project;
    project.project_name = "Mon Projet";
    project.client_name = "Client";
    project.date = "01/05/2026";
    return project;
}

Project begun_project() {
    Project project = startup_project();
    project.options.arrondi_centime = kBegunProjectsCountToTheCentime;
    return project;
}

} // namespace bordereau
