#include "app/tabular/csv_join_wiring.h"

#include "shell/commands/command_services.h"
#include "tabular/ui/join/csv_join_wizard.h"

void WireCsvJoin() {
  G_CommandServices.csvJoinWizard = [](EditorSession* session) { CsvJoinWizard(session); };
}
