# The measurement screens' fixture: a connected host with a library in a
# temporary folder and answered file dialogs.
target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/ui/measurement/measurement_fixture.cpp)
target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/ui/measurement)
