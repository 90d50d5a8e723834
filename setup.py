"""Builds the module _uvred through CMake (python/python.cmake), with the
project's one list of sources, and installs the package uvred that CMake
puts together beside it. The version is the project's, from CMakeLists.txt."""

import os
import re
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = os.path.dirname(os.path.abspath(__file__))


def project_version():
    with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as file:
        return re.search(r"project\(uvred VERSION ([0-9.]+)", file.read()).group(1)


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build = os.path.abspath(os.path.join(self.build_temp, "cmake"))
        # The package's folder is where setuptools expects the module.
        prefix = os.path.dirname(os.path.dirname(os.path.abspath(self.get_ext_fullpath(ext.name))))
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", "8")
        subprocess.check_call([
            "cmake", "-S", ROOT, "-B", build, "-DCMAKE_BUILD_TYPE=Release", "-DUVRED_TESTS=OFF",
            "-DUVRED_TOOLS=OFF", "-DUVRED_PYTHON=ON", f"-DPython3_EXECUTABLE={sys.executable}"])
        subprocess.check_call(["cmake", "--build", build, "--target", "_uvred", "-j", jobs])
        subprocess.check_call(
            ["cmake", "--install", build, "--component", "python", "--prefix", prefix])


setup(
    version=project_version(),
    packages=["uvred"],
    package_dir={"uvred": "python/uvred"},
    package_data={"uvred": ["__init__.pyi", "py.typed"]},
    ext_modules=[Extension("uvred._uvred", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    zip_safe=False,
)
