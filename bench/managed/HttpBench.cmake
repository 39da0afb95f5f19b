# The HTTP benchmark's managed bodies, with the engine and the web client, in a
# Data folder of their own.
set(_http_fixture "${QORTA_MANAGED_OUTPUT}/httpbench/build/HttpBenchFixture.dll")
qorta_managed_assembly(HttpBenchFixture OUTPUT "${_http_fixture}" SOURCES managed/HttpBenchFixture.cs
  REFERENCES "${QORTA_MANAGED_OUTPUT}/engine/QortaEngine.dll" "${QORTA_MANAGED_OUTPUT}/game/http/QorHttp.dll"
  DEPENDS QortaEngine QorHttp)
qorta_managed_folder(http_bench_fixtures FOLDER "${QORTA_MANAGED_OUTPUT}/httpbench/Data/Managed"
  FILES "${QORTA_MANAGED_OUTPUT}/engine/QortaEngine.dll" "${QORTA_MANAGED_OUTPUT}/game/http/QorHttp.dll" "${_http_fixture}"
  DEPENDS QortaEngine QorHttp HttpBenchFixture)
add_dependencies(bench_http http_bench_fixtures)
