// Start-up registration of the Join Files wizard (command 136 "Join Files...").
#pragma once

void WireCsvJoin();
