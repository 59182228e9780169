// The CSV grid's bulk row commands (550-555), Extract Column (47) and the background step of
// their big runs, put into the command services. Start-up calls this once.
#pragma once

void WireCsvBulkOperations();
