# The utility library benchmark's managed bodies, with the engine and the web
# client, in a Data folder of their own; the class library's JSON reader and
# big integers are the baselines.
set(_webutil_fixture "${QORTA_MANAGED_OUTPUT}/webutilbench/build/WebUtilBenchFixture.dll")
qorta_managed_assembly(WebUtilBenchFixture OUTPUT "${_webutil_fixture}" SOURCES managed/WebUtilBenchFixture.cs
  REFERENCES "${QORTA_MANAGED_OUTPUT}/engine/QortaEngine.dll" "${QORTA_MANAGED_OUTPUT}/game/http/QorHttp.dll"
  "${QORTA_MONO_CLASS_LIBRARY}/System.Runtime.Serialization.dll" "${QORTA_MONO_CLASS_LIBRARY}/System.Xml.dll"
  "${QORTA_MONO_CLASS_LIBRARY}/System.Numerics.dll"
  DEPENDS QortaEngine QorHttp)
qorta_managed_folder(webutil_bench_fixtures FOLDER "${QORTA_MANAGED_OUTPUT}/webutilbench/Data/Managed"
  FILES "${QORTA_MANAGED_OUTPUT}/engine/QortaEngine.dll" "${QORTA_MANAGED_OUTPUT}/game/http/QorHttp.dll" "${_webutil_fixture}"
  DEPENDS QortaEngine QorHttp WebUtilBenchFixture)
add_dependencies(bench_webutil webutil_bench_fixtures)
